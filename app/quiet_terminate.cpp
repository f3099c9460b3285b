// The 32-bit programs end at once when the C++ runtime must terminate, instead of first
// printing the pending exception's type: the runtime's own handler names the type through
// its demangler, some 50 KB of the programs' 600 for a message no operator would read. The
// programs throw no exceptions of their own.
#include <cstdlib>

namespace __gnu_cxx {

void __verbose_terminate_handler() {
    std::abort();
}

}  // namespace __gnu_cxx
