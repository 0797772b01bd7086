// Grid projections of the UTM and TWD67 TM2 outputs: UTM on WGS84, and the Taiwan TM2 grid on
// TWD67 (GRS67 ellipsoid) after a geocentric shift from WGS84. The series and constants are the
// ones the outputs have always used, so grid figures stay the same from release to release.
#pragma once

// UTM zone 1..60 of a longitude in degrees; 180 belongs to zone 60 (it is the same meridian as -180
// but lies on zone 60's eastern edge, not in a zone 61).
int UtmZoneOf(double longitudeDeg);
// Latitude band letter C..X (no I, O); below -80 'C', from 72 up 'X'.
char UtmBandLetter(double latitudeDeg);

// Latitude and longitude in radians; out[0] = easting, out[1] = northing (10000000 added to a
// negative northing). Returns `zone`.
int LatLonToUtm(double latitude, double longitude, int zone, double out[2]);
double UtmZoneCentralMeridian(int zone);  // radians
// Unscaled x and y on WGS84 relative to the central meridian lambda0 (radians), no false origin.
void UtmTransverseMercator(double phi, double lambda, double lambda0, double out[2]);
double UtmMeridianArc(double phi);  // metres, WGS84

// WGS84 degrees and metres to TM2 easting and northing (metres) on TWD67.
void Wgs84ToTwd67Grid(double latitude, double longitude, double height, double* easting, double* northing);
// Shifts a WGS84 point (degrees, metres) to TWD67 in place by the three-parameter translation.
void ShiftWgs84ToTwd67(double* longitude, double* latitude, double* height);
