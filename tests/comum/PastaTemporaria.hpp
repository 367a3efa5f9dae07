// A fresh folder for one test, removed with everything in it at the end,
// plus small file helpers that tests share.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace testes {

class PastaTemporaria {
public:
    // mkdtemp replaces the trailing XXXXXX in place, which is why the pattern sits in a writable
    // std::string. It creates a uniquely named folder with owner-only permissions, and a failure
    // throws, so no test runs without its folder.
    PastaTemporaria() {
        std::string modelo =
            (std::filesystem::temp_directory_path() / "orbitra-teste-XXXXXX").string();
        if (::mkdtemp(modelo.data()) == nullptr) {
            throw std::runtime_error("mkdtemp falhou");
        }
        FCaminho = modelo;
    }
    // Every call uses the error_code overloads, so cleanup never throws from a destructor.
    // owner_all is added to each entry before increment descends into it. Without that, a folder
    // lacking read, write or execute permission could be neither walked nor emptied by remove_all.
    ~PastaTemporaria() {
        std::error_code ec;
        // Tests may leave read-only folders behind; open them up first.
        for (auto it = std::filesystem::recursive_directory_iterator(FCaminho, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
        }
        std::filesystem::permissions(FCaminho, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(FCaminho, ec);
    }
    // Copying is deleted because two copies would both remove the same folder.
    PastaTemporaria(const PastaTemporaria&) = delete;
    PastaTemporaria& operator=(const PastaTemporaria&) = delete;

    const std::filesystem::path& Caminho() const { return FCaminho; }
    // Joins a name onto the folder and returns plain text, e.g. pasta / "a.txt" gives
    // "<folder>/a.txt".
    std::string operator/(const std::string& nome) const { return (FCaminho / nome).string(); }
    std::string Texto() const { return FCaminho.string(); }

private:
    std::filesystem::path FCaminho;
};

// Binary mode returns the bytes unchanged. A file that cannot be opened throws, while an empty
// file gives "".
inline std::string LeArquivo(const std::filesystem::path& caminho) {
    std::ifstream in(caminho, std::ios::binary);
    if (!in) {
        throw std::runtime_error("não foi possível ler " + caminho.string());
    }
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// trunc drops any earlier content. The state is checked after writing, so both a failed open and a
// failed write throw.
inline void EscreveArquivo(const std::filesystem::path& caminho, const std::string& conteudo) {
    std::ofstream out(caminho, std::ios::binary | std::ios::trunc);
    out << conteudo;
    if (!out) {
        throw std::runtime_error("não foi possível escrever " + caminho.string());
    }
}

} // namespace testes
