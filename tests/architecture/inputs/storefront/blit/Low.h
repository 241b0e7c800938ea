// Fixture: a header of the lower layer.
#pragma once
