#include "PictureReaders.h"

#include <gtest/gtest.h>
