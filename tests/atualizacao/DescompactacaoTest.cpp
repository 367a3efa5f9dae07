// Unpacking the downloaded archive: valid, corrupt, not a zip, too large, and
// entries that would land outside the program's folder.
#include "atualizacao/Descompactacao.hpp"

#include "FabricaZip.hpp"
#include "comum/PastaTemporaria.hpp"

#include <gtest/gtest.h>

using namespace atualizacao;
using TSituacao = TResultadoDescompactacao::TSituacao;
namespace fs = std::filesystem;

namespace {

// Lists every file and folder under `pasta`, recursively, as paths relative to it. For example,
// pasta/dados/config.txt gives "dados/config.txt", and "dados" is listed on its own. The list is
// sorted, so comparisons don't depend on iteration order.
std::vector<std::string> Conteudo(const fs::path& pasta) {
    std::vector<std::string> nomes;
    for (const auto& e : fs::recursive_directory_iterator(pasta)) {
        nomes.push_back(e.path().lexically_relative(pasta).string());
    }
    std::sort(nomes.begin(), nomes.end());
    return nomes;
}

// Covers three things: an existing file is overwritten, a directory entry "dados/" makes a folder,
// and a name with a Windows backslash lands in a subfolder.
TEST(Descompactacao, ExtractsEveryEntryReplacingFilesOfTheSameName) {
    testes::PastaTemporaria pasta, fonte;
    testes::EscreveArquivo(pasta / "Atualizador.exe", "antigo");
    testes::CriaZip(fonte / "a.zip", {{"Atualizador.exe", "novo"},
                                      {"dados/", ""},
                                      {"dados/config.txt", "x=1"},
                                      {"win\\leia.txt", "barras do Windows"}});
    const auto r = Descompacta(fonte / "a.zip", pasta.Caminho());
    EXPECT_EQ(r.Situacao, TSituacao::Extraido) << r.Motivo;
    EXPECT_EQ(testes::LeArquivo(pasta / "Atualizador.exe"), "novo");
    EXPECT_EQ(testes::LeArquivo(pasta / "dados/config.txt"), "x=1");
    EXPECT_EQ(testes::LeArquivo(pasta / "win/leia.txt"), "barras do Windows");
    // Exactly these five paths: no preparation folder or other leftover stays behind after a
    // successful unpack.
    EXPECT_EQ(Conteudo(pasta.Caminho()),
              (std::vector<std::string>{"Atualizador.exe", "dados", "dados/config.txt", "win",
                                        "win/leia.txt"}));
}

// Four inputs that can't be read as archives are HTML text, an empty file, a truncated zip and a
// missing path. Each must give NaoEZip and write nothing to the folder.
TEST(Descompactacao, NotAZipOrCorruptDirectoryIsLeftAlone) {
    testes::PastaTemporaria pasta, fonte;
    testes::EscreveArquivo(fonte / "texto.zip", "<html>pagina nao encontrada</html>");
    testes::EscreveArquivo(fonte / "vazio.zip", "");
    testes::CriaZip(fonte / "cortado.zip", {{"Atualizador.exe", std::string(5000, 'a')}});
    const auto bytes = testes::LeArquivo(fonte / "cortado.zip");
    // Cutting off the tail removes the end of the zip directory, which the format keeps at the end
    // of the file.
    testes::EscreveArquivo(fonte / "cortado.zip", bytes.substr(0, bytes.size() - 30));
    for (const char* nome : {"texto.zip", "vazio.zip", "cortado.zip", "nao-existe.zip"}) {
        EXPECT_EQ(Descompacta(fonte / nome, pasta.Caminho()).Situacao, TSituacao::NaoEZip) << nome;
    }
    EXPECT_TRUE(fs::is_empty(pasta.Caminho()));
}

// Everything is unpacked aside before anything is moved in: a corrupt entry,
// entries beyond the size limit, or a full disk change nothing.
TEST(Descompactacao, CorruptOrTooLargeArchiveChangesNothing) {
    // b.txt already exists with old content. The archive holds a readable a.txt first and a
    // damaged b.txt after it.
    testes::PastaTemporaria pasta, fonte;
    testes::EscreveArquivo(pasta / "b.txt", "anterior");
    testes::CriaZip(fonte / "a.zip", {{"a.txt", "primeiro"}, {"b.txt", std::string(4000, 'b')}});
    auto bytes = testes::LeArquivo(fonte / "a.zip");
    // CriaZip stores entries uncompressed, so the 4000 'b' bytes appear literally in the file.
    // find points to the start of that run, and +50 lands inside b.txt's data.
    bytes[bytes.find(std::string(100, 'b')) + 50] = 'X'; // the CRC no longer matches
    testes::EscreveArquivo(fonte / "a.zip", bytes);
    auto r = Descompacta(fonte / "a.zip", pasta.Caminho());
    EXPECT_EQ(r.Situacao, TSituacao::Falhou);
    EXPECT_NE(r.Motivo.find("b.txt"), std::string::npos) << r.Motivo;
    // a.txt was read before the bad entry, yet it never reached the folder. Only the old b.txt
    // remains.
    EXPECT_EQ(Conteudo(pasta.Caminho()), (std::vector<std::string>{"b.txt"}));
    EXPECT_EQ(testes::LeArquivo(pasta / "b.txt"), "anterior");

    // Two entries of 600 KiB each make 1200 KiB, or 1,228,800 bytes. That is above the 1 MiB
    // (1,048,576 bytes) limit passed as the third argument.
    testes::CriaZip(fonte / "grande.zip", {{"a.txt", std::string(600 * 1024, 'a')},
                                           {"b.txt", std::string(600 * 1024, 'b')}});
    r = Descompacta(fonte / "grande.zip", pasta.Caminho(), 1024 * 1024);
    EXPECT_EQ(r.Situacao, TSituacao::Recusado);
    // 1200 KiB is about 1.17 MiB, but the reason reports 2 MiB, so the size is rounded up to whole
    // MiB. A size refusal is Recusado, a state distinct from the Falhou of a bad entry.
    EXPECT_EQ(r.Motivo, "o conteúdo do arquivo zip ocupa 2 MiB, acima do limite de 1 MiB");
    EXPECT_EQ(Conteudo(pasta.Caminho()), (std::vector<std::string>{"b.txt"}));
}

// Prepared entries wait in a hidden folder; they reach the folder only when
// installed, and vanish with the preparation otherwise.
TEST(Descompactacao, PreparedEntriesStayAsideUntilInstalled) {
    testes::PastaTemporaria pasta, fonte;
    testes::CriaZip(fonte / "a.zip", {{"Atualizador.exe", "novo"}, {"dados/x.txt", "x"}});
    {
        // Exists only inside this block, so its destructor runs before the emptiness check below.
        TDescompactacaoPreparada descartada;
        ASSERT_EQ(PreparaDescompactacao(fonte / "a.zip", pasta.Caminho(), descartada).Situacao,
                  TSituacao::Extraido);
        // The hidden folder's name isn't fixed by the test. It is read from PastaPreparo so the
        // listing can be compared.
        const auto oculta = descartada.PastaPreparo().filename().string();
        EXPECT_EQ(Conteudo(pasta.Caminho()),
                  (std::vector<std::string>{oculta, oculta + "/Atualizador.exe", oculta + "/dados",
                                            oculta + "/dados/x.txt"}));
    }
    // The discarded preparation took its hidden folder and every entry in it when it went out of
    // scope.
    EXPECT_TRUE(fs::is_empty(pasta.Caminho()));
    TDescompactacaoPreparada preparada;
    ASSERT_EQ(PreparaDescompactacao(fonte / "a.zip", pasta.Caminho(), preparada).Situacao,
              TSituacao::Extraido);
    // After Instala the entries sit at their own paths, and the listing shows that the hidden
    // folder is gone.
    preparada.Instala();
    EXPECT_EQ(Conteudo(pasta.Caminho()),
              (std::vector<std::string>{"Atualizador.exe", "dados", "dados/x.txt"}));
    EXPECT_EQ(testes::LeArquivo(pasta / "dados/x.txt"), "x");
}

// Each archive holds a good entry first and one hostile entry: nothing at all
// is written, inside or outside the folder.
TEST(Descompactacao, EntriesLeavingTheFolderRefuseTheWholeArchive) {
    // A label for SCOPED_TRACE and the hostile entry, which is always placed second in the
    // archive.
    struct Caso {
        const char* Nome;
        testes::TEntradaZip Hostil;
    };
    // The cases are: escapes with '..' and '\\', an absolute path, a drive letter, an entry marked
    // as a symlink, a path through the existing link "saida", a file where a folder exists, and a
    // folder where a file exists.
    const Caso casos[] = {
        {"../", {"../fora.exe", "x"}},
        {"../ no meio", {"sub/../../fora.exe", "x"}},
        {"..\\ do Windows", {"..\\fora.exe", "x"}},
        {"absoluto", {"/tmp/orbitra-fora.exe", "x"}},
        {"unidade do Windows", {"C:/fora.exe", "x"}},
        {"link", {"Atualizador.exe", "/etc/passwd", true}},
        {"caminho por um link da pasta", {"saida/fora.exe", "x"}},
        {"arquivo no lugar de uma pasta", {"pasta", "x"}},
        {"pasta onde há um arquivo", {"arquivo/dentro.txt", "x"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.Nome);
        // A fresh root for each case: programa/ holds a link saida pointing to outra outside it, a
        // folder "pasta" and an empty file "arquivo", so the last three cases have something to
        // collide with.
        testes::PastaTemporaria raiz;
        const fs::path pasta = raiz.Caminho() / "programa";
        fs::create_directories(pasta);
        fs::create_directories(raiz.Caminho() / "outra");
        fs::create_directory_symlink(raiz.Caminho() / "outra", pasta / "saida");
        fs::create_directory(pasta / "pasta");
        testes::EscreveArquivo(pasta / "arquivo", "");
        // bom.txt comes first, so the refusal must cover the whole archive, not only the entries
        // from the hostile one on.
        testes::CriaZip(raiz / "a.zip", {{"bom.txt", "bom"}, c.Hostil});
        const auto r = Descompacta(raiz / "a.zip", pasta);
        EXPECT_EQ(r.Situacao, TSituacao::Recusado);
        EXPECT_TRUE(r.Motivo.starts_with("a entrada \"")) << r.Motivo;
        // recursive_directory_iterator does not follow symlinks by default. So programa/saida is
        // listed but not entered, and "outra" having no children shows nothing went through the
        // link.
        EXPECT_EQ(Conteudo(raiz.Caminho()),
                  (std::vector<std::string>{"a.zip", "outra", "programa", "programa/arquivo",
                                            "programa/pasta", "programa/saida"}));
        // The absolute case is also checked on the real file system, outside the temporary root.
        EXPECT_FALSE(fs::exists("/tmp/orbitra-fora.exe"));
    }
}

} // namespace
