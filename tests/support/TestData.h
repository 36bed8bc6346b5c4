#pragma once

// The folder of committed test data (tests/data). Kept out of the test files'
// compile lines so that their objects do not depend on where the checkout
// lives, and a compiler cache filled in one folder serves a clone in another.
namespace sorvane::test
{
const char* dataDirectory();
}
