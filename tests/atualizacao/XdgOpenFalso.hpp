// An xdg-open of the test's own, first on PATH while the object lives: it
// notes the file it was asked to open and ends with the given status
// (0 opened, 3 no program for the file type).
#pragma once

#include "comum/PastaTemporaria.hpp"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace testes {

class XdgOpenFalso {
public:
    // `antes`: shell commands run before it ends.
    explicit XdgOpenFalso(int saida, const std::string& antes = "") {
        const auto script = FPasta / "xdg-open";
        EscreveArquivo(script, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + FPasta / "abertos" +
                                   "'\n" + antes + "\nexit " + std::to_string(saida) + "\n");
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        const char* path = std::getenv("PATH");
        FPathAnterior = path != nullptr ? path : "/usr/bin:/bin";
        ::setenv("PATH", (FPasta.Texto() + ":" + FPathAnterior).c_str(), 1);
    }
    ~XdgOpenFalso() { ::setenv("PATH", FPathAnterior.c_str(), 1); }

    const PastaTemporaria& Pasta() const { return FPasta; }
    XdgOpenFalso(const XdgOpenFalso&) = delete;
    XdgOpenFalso& operator=(const XdgOpenFalso&) = delete;

    // The files it was asked to open, one a line.
    std::string Abertos() const {
        std::error_code ec;
        return std::filesystem::exists(FPasta / "abertos", ec) ? LeArquivo(FPasta / "abertos")
                                                               : std::string();
    }

private:
    PastaTemporaria FPasta;
    std::string FPathAnterior;
};

} // namespace testes
