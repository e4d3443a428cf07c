// One position the location manager reports: a coordinate in degrees and how far off it
// may be, in metres (a negative accuracy means the coordinate is not valid).
#pragma once

struct CLLocationCoordinate2D {
    double latitude = 0;
    double longitude = 0;
};

struct CLLocation {
    CLLocationCoordinate2D coordinate;
    double horizontalAccuracy = -1;
};
