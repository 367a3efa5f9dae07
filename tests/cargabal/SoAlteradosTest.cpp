// Saving only what changed: the comparison with the file on disk, and the
// generator's option that leaves unchanged files untouched.
#include "cargabal/MesmoConteudo.hpp"
#include "cargabal/ZADeCargaBal.hpp"
#include "comum/PastaTemporaria.hpp"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace cargabal {
namespace {

namespace fs = std::filesystem;
using testes::EscreveArquivo;
using testes::LeArquivo;
using testes::PastaTemporaria;

TEST(MesmoConteudo, SoBytesIdenticosDeUmArquivoComum) {
    PastaTemporaria pasta;
    // grandeOutroFim has the same length as grande and differs only in its final byte, so that
    // case passes only if the comparison reads the large file through to the end instead of
    // stopping at a matching size or a matching first block.
    const std::string grande(200000, 'x'); // beyond one read block
    std::string grandeOutroFim = grande;
    grandeOutroFim.back() = 'y';
    struct Caso {
        const char* Nome;
        std::function<void(const std::string&)> Prepara;
        std::string Conteudo;
        bool Esperado;
    };
    // escreve captures the bytes by value, so each Prepara lambda in the table owns its contents
    // after this temporary argument is gone.
    const auto escreve = [](std::string bytes) {
        return [bytes](const std::string& c) { EscreveArquivo(c, bytes); };
    };
    const Caso casos[] = {
        {"igual", escreve("A\r\nB\r\n"), "A\r\nB\r\n", true},
        {"vazio", escreve(""), "", true},
        {"grande igual", escreve(grande), grande, true},
        {"um byte diferente", escreve("A\r\nC\r\n"), "A\r\nB\r\n", false},
        {"mais curto", escreve("A\r\n"), "A\r\nB\r\n", false},
        {"mais longo", escreve("A\r\nB\r\nC"), "A\r\nB\r\n", false},
        {"grande, último byte", escreve(grandeOutroFim), grande, false},
        {"ausente", [](const std::string&) {}, "", false},
        {"pasta", [](const std::string& c) { fs::create_directory(c); }, "", false},
        // Must not block waiting for a writer.
        {"fifo", [](const std::string& c) { ASSERT_EQ(::mkfifo(c.c_str(), 0600), 0); }, "", false},
    };
    // Each case gets its own name, arquivo1 to arquivo10, so no case finds a file that an earlier
    // case left behind; for example, the directory is created at arquivo9 and the fifo at
    // arquivo10.
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.Nome);
        const std::string caminho = pasta / ("arquivo" + std::to_string(++n));
        c.Prepara(caminho);
        // The true cases are a regular file whose bytes equal Conteudo. A missing path, a
        // directory and a fifo must each give false, even where Conteudo is empty like the empty
        // file.
        EXPECT_EQ(MesmoConteudo(caminho, c.Conteudo), c.Esperado);
    }
}

// Marca keeps the inode and the modification time. Rewriting a file in place changes the time, and
// replacing it gives it a new inode, so Intacto is true only if neither has happened.
struct Marca {
    ino_t Inode;
    timespec Tempo;
};

Marca MarcaDe(const std::string& caminho) {
    struct stat s {};
    // EXPECT rather than ASSERT, so a missing file is recorded as a failure and the zeroed stat
    // fields are returned for the checks that follow.
    EXPECT_EQ(::stat(caminho.c_str(), &s), 0) << caminho;
    return {s.st_ino, s.st_mtim};
}

bool Intacto(const Marca& a, const Marca& b) {
    // timespec has no equality operator, so seconds and nanoseconds are compared one by one.
    return a.Inode == b.Inode && a.Tempo.tv_sec == b.Tempo.tv_sec &&
           a.Tempo.tv_nsec == b.Tempo.tv_nsec;
}

// Two files (items and departments); a price change touches only the items.
TEST(SoSubstituiAlterados, ArquivoSemMudancaGuardaInodeETempo) {
    PastaTemporaria pasta;
    TZADeCargaBal c;
    TZADeCargaBalItem& p = c.Produtos().New();
    p.Codigo = 1;
    p.Descricao = u"QUEIJO";
    p.ValorVenda = Currency{399000};
    p.Setor().Descricao = u"FRIOS";
    // The option is set before the first generation. The marks taken after it are the baseline for
    // every later run.
    c.SoSubstituiAlterados = true;
    c.GerarArquivos(pasta.Texto());
    const std::string itens = pasta / "CADTXT.TXT";
    const std::string setor = pasta / "SETORTXT.TXT";
    const Marca itens1 = MarcaDe(itens), setor1 = MarcaDe(setor);
    const std::string setorBytes = LeArquivo(setor);

    // Nothing changed, so with the option on neither file may be touched: both inode and mtime
    // must match the first run.
    c.GerarArquivos(pasta.Texto());
    EXPECT_TRUE(Intacto(MarcaDe(itens), itens1));
    EXPECT_TRUE(Intacto(MarcaDe(setor), setor1));

    // The price goes from 399000 to 419000, which appears in the items file as 4190. The
    // departments data stays the same, so that file must keep its mark and its bytes.
    c.Produtos().Items(0).ValorVenda = Currency{419000};
    c.GerarArquivos(pasta.Texto());
    EXPECT_NE(MarcaDe(itens).Inode, itens1.Inode);
    EXPECT_NE(LeArquivo(itens).find("4190"), std::string::npos);
    EXPECT_TRUE(Intacto(MarcaDe(setor), setor1));
    EXPECT_EQ(LeArquivo(setor), setorBytes);
    // Both paths are reported as generated, in items-then-departments order, even though the
    // departments file was left as it was.
    EXPECT_EQ(c.ArquivosGerados(), (std::vector<std::string>{itens, setor}));

    // Off, as the window and `gerar` use it: every file is written anew.
    c.SoSubstituiAlterados = false;
    c.GerarArquivos(pasta.Texto());
    // Its content is unchanged, yet with the option off the departments file must come back with a
    // new inode.
    EXPECT_NE(MarcaDe(setor).Inode, setor1.Inode);
}

} // namespace
} // namespace cargabal
