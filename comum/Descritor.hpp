// An open file descriptor owned by one scope: closed when the scope ends,
// whatever way it ends.
#pragma once

#include <unistd.h>
#include <utility>

namespace comum {

class Descritor {
public:
    explicit Descritor(int fd) : FFd(fd) {}
    ~Descritor() {
        if (FFd >= 0) {
            ::close(FFd);
        }
    }
    Descritor(const Descritor&) = delete;
    Descritor& operator=(const Descritor&) = delete;
    int Fd() const { return FFd; }
    // Hands the descriptor over to the caller, who then closes it.
    int Libera() { return std::exchange(FFd, -1); }

private:
    int FFd;
};

} // namespace comum
