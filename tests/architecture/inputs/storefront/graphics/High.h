// Fixture: a header of the upper layer.
#pragma once
