// Large analysis projects for benchmarks and trials: a hall of portal frames in a row.
#pragma once

#include <QByteArray>

namespace transfer::bench {

// A project with exactly `rods` rod elements (columns, beams, ties and braces, with corners and
// rigid inserts) and a roof plate per bay as elements of another class, in the project format.
QByteArray generateFrameProject(int rods);

}  // namespace transfer::bench
