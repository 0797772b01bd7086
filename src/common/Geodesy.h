// Distance, speed and bearing between two track points, as every output of the program computes
// them. The distance is a flat-earth approximation in nautical miles; outputs and reports rely on
// its exact figures, so it is not replaced by a great-circle formula.
#pragma once

// Longitude difference lon2 - lon1 the short way round, into -180..180: a step across the 180
// degree meridian is metres, not the width of the earth.
double LongitudeStep(double lon1, double lon2);
// The longitude a fraction f of the way from lon1 to lon2 the short way round, in -180..180.
double InterpolateLongitude(double lon1, double lon2, double f);
// lon2 moved by a whole turn, when it is more than 180 degrees from lon1, to the side of lon1 the
// short way leads to (179.5 to -179.5 gives 180.5); lon2 itself otherwise, bit for bit. A line
// from lon1 to the result runs the short way round.
double UnwrapLongitude(double lon1, double lon2);
// A longitude brought back into -180..180 by whole turns; the value itself when it lies there.
double WrapLongitude(double lon);

double DistanceKm(double lat1, double lon1, double lat2, double lon2);
double DistanceM(double lat1, double lon1, double lat2, double lon2);
// km/h; 0 when the distance is 0; the distance in km itself when seconds is 0.
double SpeedKmh(double lat1, double lon1, double lat2, double lon2, unsigned seconds);
// The same for a distance already worked out.
double SpeedKmhOver(double km, unsigned seconds);
// Whole degrees clockwise from north, 0..360 (359.5 and above round to 360).
int BearingDeg(double lat1, double lon1, double lat2, double lon2);
