// Storage for a service object that is never destroyed, so code running in
// other static destructors at exit still finds it, and objects it holds (fonts)
// are not released after the libraries under them have gone.
#pragma once

#include <memory>

namespace pelorin::gdi {

template <class T>
class Immortal {
public:
    Immortal() { std::construct_at(ptr()); }
    T& get() { return *ptr(); }

private:
    T* ptr() { return reinterpret_cast<T*>(bytes_); }
    alignas(T) unsigned char bytes_[sizeof(T)];
};

} // namespace pelorin::gdi
