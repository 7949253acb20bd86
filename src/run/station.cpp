#include "run/station.hpp"
