// Distance, speed and bearing between two track points, as every output of the program computes
// them. The distance is a flat-earth approximation in nautical miles; outputs and reports rely on
// its exact figures, so it is not replaced by a great-circle formula.
#pragma once

double DistanceKm(double lat1, double lon1, double lat2, double lon2);
double DistanceM(double lat1, double lon1, double lat2, double lon2);
// km/h; 0 when the distance is 0; the distance in km itself when seconds is 0.
double SpeedKmh(double lat1, double lon1, double lat2, double lon2, unsigned seconds);
// Whole degrees clockwise from north, 0..360 (359.5 and above round to 360).
int BearingDeg(double lat1, double lon1, double lat2, double lon2);

constexpr double kFeetPerMetre = 3.28084;
constexpr double kKmPerMile = 1.60934;
