// A C++ program against the installed allocation-failure thrower and the two placeholder
// libraries: the placeholders load and return, and the thrower's exception reaches this
// program's handler as exactly std::bad_alloc.
#include <iostream>
#include <new>
#include <typeinfo>

#include <hxtba.hpp>
#include <quarn/date_time/dummy.hpp>
#include <quarn/system/dummy.hpp>

int main() {
    quarn::system::dummy_exported_function();
    quarn::gregorian::date_time_dummy_exported_function();
    std::cout << "placeholders called\n";

    try {
        HX_throw_bad_alloc();
    } catch (const std::exception& caught) {
        const bool exact = typeid(caught) == typeid(std::bad_alloc);
        std::cout << "caught " << (exact ? "std::bad_alloc" : "something else") << ": "
                  << caught.what() << '\n';
        return exact ? 0 : 1;
    }
    std::cout << "HX_throw_bad_alloc returned\n";
    return 1;
}
