// Distance, speed and bearing between two track points, as every output of the program computes
// them. The distance is a flat-earth approximation in nautical miles; outputs and reports rely on
// its exact figures, so it is not replaced by a great-circle formula.
#pragma once

// Longitude difference lon2 - lon1 the short way round, into -180..180: a step across the 180
// degree meridian is metres, not the width of the earth.
double LongitudeStep(double lon1, double lon2);
// The longitude a fraction f of the way from lon1 to lon2 the short way round, in -180..180.
double InterpolateLongitude(double lon1, double lon2, double f);

double DistanceKm(double lat1, double lon1, double lat2, double lon2);
double DistanceM(double lat1, double lon1, double lat2, double lon2);
// km/h; 0 when the distance is 0; the distance in km itself when seconds is 0.
double SpeedKmh(double lat1, double lon1, double lat2, double lon2, unsigned seconds);
// Whole degrees clockwise from north, 0..360 (359.5 and above round to 360).
int BearingDeg(double lat1, double lon1, double lat2, double lon2);

constexpr double kFeetPerMetre = 3.28084;
constexpr double kKmPerMile = 1.60934;
