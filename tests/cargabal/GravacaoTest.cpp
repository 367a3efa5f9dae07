// A load is replaced as a whole: a failure at any of its files leaves every
// previous file and no temporary one; one generation per folder at a time;
// temporaries of ended processes go; permissions stay; links are refused.
#include "cargabal/ArquivoCarga.hpp"
#include "cargabal/GravacaoCarga.hpp"
#include "cargabal/ZADeCargaBal.hpp"
#include "comum/PastaTemporaria.hpp"

#include <climits>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <map>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace cargabal {
namespace {

namespace fs = std::filesystem;
using testes::LeArquivo;
using testes::PastaTemporaria;
using ::testing::HasSubstr;
using ::testing::ThrowsMessage;

constexpr uid_t Ninguem = 65534; // "nobody" on Debian

// Every entry of a folder (temporary files included) and its bytes.
using Conteudo = std::map<std::string, std::string>;

// Entries that are not regular files by symlink_status, such as links and folders, get a marker
// and are never followed. A link left in place therefore still shows up in the comparison.
Conteudo LePasta(const fs::path& pasta) {
    Conteudo c;
    for (const auto& e : fs::directory_iterator(pasta)) {
        c[e.path().filename().string()] = fs::is_regular_file(e.symlink_status())
                                              ? LeArquivo(e.path())
                                              : std::string("<não é arquivo>");
    }
    return c;
}

void Grava(const fs::path& pasta, const Conteudo& c) {
    for (const auto& [nome, bytes] : c) {
        testes::EscreveArquivo(pasta / nome, bytes);
    }
}

// Products that fill all eleven files of a Toledo MGV6 load; `versao` goes
// into every record, so two versions differ in every file.
void PreencheMGV6(TZADeCargaBal& c, int quantidade, const std::u16string& versao) {
    c.Modelo = TZADeCargaBalModelo::modToledoMGV6;
    for (int i = 1; i <= quantidade; ++i) {
        TZADeCargaBalItem& p = c.Produtos().New();
        const auto codigo = static_cast<std::int16_t>(i);
        p.Codigo = i;
        p.Descricao = u"PRODUTO " + versao;
        p.ValorVenda = Currency{1000 * i};
        p.Setor() = {i, u"SETOR " + versao};
        // The 600-letter tail makes the recipe file grow quickly with each product.
        p.InformacaoExtra().Receita = u"RECEITA " + versao + std::u16string(600, u'r');
        p.Nutricional().Codigo = i;
        p.Nutricional().Qtd = 100;
        p.Tara().Codigo = i;
        p.Tara().Descricao = u"TARA " + versao;
        p.Fornecedor().Codigo = codigo;
        p.Fornecedor().Observacao = u"FORNECEDOR " + versao;
        p.Fracionador().Codigo = codigo;
        p.Fracionador().Observacao = u"FRACIONADOR " + versao;
        p.Conservacao().Codigo = codigo;
        p.Conservacao().Observacao = u"CONSERVAR " + versao;
        p.Extra1().Codigo = codigo;
        p.Extra1().Linha1 = u"EXTRA1 " + versao;
        p.Extra2().Codigo = codigo;
        p.Extra2().Linha1 = u"EXTRA2 " + versao;
        p.Teclado().Tecla = i;
    }
}

struct Arquivo {
    std::string Nome, Bytes;
};

// The files of an MGV6 load in the order the driver saves them.
std::vector<Arquivo> CargaMGV6(const std::u16string& versao, int quantidade = 3) {
    PastaTemporaria pasta;
    TZADeCargaBal c;
    PreencheMGV6(c, quantidade, versao);
    c.GerarArquivos(pasta.Texto());
    std::vector<Arquivo> arquivos;
    for (const std::string& caminho : c.ArquivosGerados()) {
        arquivos.push_back({fs::path(caminho).filename().string(), LeArquivo(caminho)});
    }
    return arquivos;
}

// Keeps names and bytes only, dropping the order, so it compares with LePasta.
Conteudo ComoConteudo(const std::vector<Arquivo>& arquivos) {
    Conteudo c;
    for (const Arquivo& a : arquivos) {
        c[a.Nome] = a.Bytes;
    }
    return c;
}

// Runs `f` in a child process (limits and identity changes stay there) and
// returns the text it gives back.
std::string NoFilho(const std::function<std::string()>& f) {
    int canal[2];
    if (::pipe(canal) != 0) {
        return "pipe falhou";
    }
    const pid_t filho = ::fork();
    if (filho == 0) {
        ::close(canal[0]);
        std::string r;
        try {
            r = f();
        } catch (const std::exception& e) {
            r = std::string("exceção: ") + e.what();
        }
        [[maybe_unused]] const ssize_t n = ::write(canal[1], r.data(), r.size());
        ::_exit(0);
    }
    ::close(canal[1]);
    std::string r;
    char buffer[1024];
    // Collects everything until the child's write end closes. The text is empty if the child wrote
    // nothing.
    for (ssize_t n; (n = ::read(canal[0], buffer, sizeof buffer)) > 0;) {
        r.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(canal[0]);
    int estado = 0;
    ::waitpid(filho, &estado, 0);
    return r;
}

std::string MensagemDeGravacao(const std::string& caminho, const std::string& causa) {
    // For example, a path /x/CADTXT.TXT with a given cause gives: Não foi possível gravar o
    // arquivo "/x/CADTXT.TXT": followed by the cause and a final period.
    return "Não foi possível gravar o arquivo \"" + caminho + "\": " + causa + ".";
}

TEST(GravacaoCarga, LimiteDeTamanhoEmCadaArquivoDeixaACargaAnterior) {
    const auto antiga = ComoConteudo(CargaMGV6(u"ANTIGA"));
    const auto nova = CargaMGV6(u"NOVA");
    ASSERT_EQ(nova.size(), 11u);
    // For each of the eleven files in turn, the earlier ones are prepared normally and then file k
    // alone hits the limit.
    for (std::size_t k = 0; k < nova.size(); ++k) {
        SCOPED_TRACE(nova[k].Nome);
        PastaTemporaria pasta;
        Grava(pasta.Caminho(), antiga);
        const std::string mensagem = NoFilho([&] {
            std::signal(SIGXFSZ, SIG_IGN);
            GravacaoCarga gravacao(pasta.Texto());
            for (std::size_t j = 0; j < k; ++j) {
                // The third argument is true only for the first file, as in every call in this
                // document.
                gravacao.Prepara(nova[j].Nome, nova[j].Bytes, j == 0);
            }
            // A soft limit one byte below file k's size lets its write reach N-1 bytes and fail on
            // the last one, while the earlier files were written without a limit.
            const rlimit limite{nova[k].Bytes.size() - 1, RLIM_INFINITY};
            ::setrlimit(RLIMIT_FSIZE, &limite);
            try {
                gravacao.Prepara(nova[k].Nome, nova[k].Bytes, k == 0);
            } catch (const EArquivo& e) {
                return std::string(e.what());
            }
            return std::string("sem erro");
        });
        EXPECT_EQ(mensagem, MensagemDeGravacao(pasta / nova[k].Nome,
                                               "o arquivo excede o tamanho máximo permitido"));
        // The GravacaoCarga in the child was destroyed without Conclui. The folder matching the
        // old load shows that no temporary file and no replaced file remain.
        EXPECT_EQ(LePasta(pasta.Caminho()), antiga);
    }
}

// The same through the driver: the item file fits the limit, a later and
// larger file does not.
TEST(GravacaoCarga, LimiteNumArquivoAuxiliarNaoSubstituiOsItens) {
    const auto antiga = ComoConteudo(CargaMGV6(u"ANTIGA"));
    const auto nova = CargaMGV6(u"NOVA");
    std::size_t maior = 0;
    // Finds the largest file after the item file. A tie keeps the earlier index, because the
    // comparison is strict.
    for (std::size_t k = 1; k < nova.size(); ++k) {
        maior = nova[k].Bytes.size() > nova[maior].Bytes.size() ? k : maior;
    }
    ASSERT_GT(maior, 0u) << "the fixture needs an auxiliary file larger than the item file";
    PastaTemporaria pasta;
    Grava(pasta.Caminho(), antiga);
    const std::string resultado = NoFilho([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        // The limit lets every file smaller than the largest auxiliary file be written, the item
        // file included, so the failure comes at that later file.
        const rlimit limite{nova[maior].Bytes.size() - 1, RLIM_INFINITY};
        ::setrlimit(RLIMIT_FSIZE, &limite);
        TZADeCargaBal c;
        PreencheMGV6(c, 3, u"NOVA");
        try {
            c.GerarArquivos(pasta.Texto());
        } catch (const EArquivo& e) {
            return e.what() + std::string(" | gerados: ") +
                   std::to_string(c.ArquivosGerados().size());
        }
        return std::string("sem erro");
    });
    EXPECT_EQ(resultado, MensagemDeGravacao(pasta / nova[maior].Nome,
                                            "o arquivo excede o tamanho máximo permitido") +
                             " | gerados: 0");
    EXPECT_EQ(LePasta(pasta.Caminho()), antiga);
}

// In a shared folder with the sticky bit, a file of another user cannot be
// replaced by an ordinary user. Found only at its rename, it would come after
// the others had been replaced; it must stop the load before any.
TEST(GravacaoCarga, ArquivoDeOutroUsuarioEmPastaCompartilhadaEmCadaArquivo) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to give the files to two users";
    }
    const auto antiga = ComoConteudo(CargaMGV6(u"ANTIGA"));
    const auto nova = CargaMGV6(u"NOVA");
    for (std::size_t k = 0; k < nova.size(); ++k) {
        SCOPED_TRACE(nova[k].Nome);
        PastaTemporaria raiz;
        // Mode 0755 on the outer folder lets the unprivileged user reach the shared folder below
        // it.
        fs::permissions(raiz.Caminho(), fs::perms(0755));
        const fs::path pasta = raiz.Caminho() / "compartilhada";
        fs::create_directory(pasta);
        // Mode 01777 lets anyone create files, but the sticky bit keeps each user from replacing
        // files owned by someone else.
        fs::permissions(pasta, fs::perms(01777));
        Grava(pasta, antiga);
        for (const Arquivo& a : nova) {
            // Everything belongs to the user who generates, but file k.
            ASSERT_EQ(
                ::chown((pasta / a.Nome).c_str(), a.Nome == nova[k].Nome ? 0 : Ninguem, Ninguem),
                0);
        }
        const std::string mensagem = NoFilho([&] {
            // setgid must come first, because after setuid drops root the process can no longer
            // change its group.
            if (::setgid(Ninguem) != 0 || ::setuid(Ninguem) != 0) {
                return std::string("setuid falhou");
            }
            TZADeCargaBal c;
            PreencheMGV6(c, 3, u"NOVA");
            try {
                c.GerarArquivos(pasta.string());
            } catch (const EArquivo& e) {
                return std::string(e.what());
            }
            return std::string("sem erro");
        });
        EXPECT_EQ(mensagem,
                  MensagemDeGravacao((pasta / nova[k].Nome).string(), "permissão negada"));
        // For every k, even the last file, the folder still holds the whole old load, so the
        // refusal came before any rename.
        EXPECT_EQ(LePasta(pasta), antiga);
    }
}

// A folder that turns read-only halfway (as an ordinary user: root writes
// anyway) cannot lose the temporary files already written; the next
// generation there removes them.
TEST(GravacaoCarga, PastaSomenteLeituraNoMeioDaCarga) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root writes into read-only folders; run again as an unprivileged user";
    }
    const auto antiga = ComoConteudo(CargaMGV6(u"ANTIGA"));
    const auto nova = CargaMGV6(u"NOVA");
    // This starts at k = 1 so that at least one temporary file is already written when the folder
    // turns read-only.
    for (std::size_t k = 1; k < nova.size(); ++k) {
        SCOPED_TRACE(nova[k].Nome);
        PastaTemporaria pasta;
        Grava(pasta.Caminho(), antiga);
        const std::string mensagem = NoFilho([&] {
            GravacaoCarga gravacao(pasta.Texto());
            for (std::size_t j = 0; j < k; ++j) {
                gravacao.Prepara(nova[j].Nome, nova[j].Bytes, j == 0);
            }
            // Mode 0555 allows reading and searching only, so neither creating the next temporary
            // nor removing the earlier ones can succeed.
            fs::permissions(pasta.Caminho(), fs::perms(0555));
            try {
                gravacao.Prepara(nova[k].Nome, nova[k].Bytes, k == 0);
            } catch (const EArquivo& e) {
                return std::string(e.what());
            }
            return std::string("sem erro");
        });
        fs::permissions(pasta.Caminho(), fs::perms(0755));
        EXPECT_EQ(mensagem, MensagemDeGravacao(pasta / nova[k].Nome, "permissão negada"));
        Conteudo depois = LePasta(pasta.Caminho());
        // Drops the leftover temporaries, the names for which PidDoTemporario is nonzero.
        // Everything else must still be the old load.
        std::erase_if(depois, [](const auto& e) { return PidDoTemporario(e.first) != 0; });
        EXPECT_EQ(depois, antiga);

        TZADeCargaBal c;
        PreencheMGV6(c, 3, u"NOVA");
        // Runs in the parent after the child has ended, with write permission back. Its exact
        // match with the new load shows that the leftover temporaries were removed.
        c.GerarArquivos(pasta.Texto());
        EXPECT_EQ(LePasta(pasta.Caminho()), ComoConteudo(nova));
    }
}

TEST(GravacaoCarga, DuasGeracoesAoMesmoTempoTerminamComUmaCargaInteira) {
    const auto a = ComoConteudo(CargaMGV6(u"A", 300));
    const auto b = ComoConteudo(CargaMGV6(u"B", 300));
    for (int rodada = 0; rodada < 5; ++rodada) {
        PastaTemporaria pasta;
        TZADeCargaBal ca, cb;
        PreencheMGV6(ca, 300, u"A");
        PreencheMGV6(cb, 300, u"B");
        // Two generations of 300 products each run on the same folder at once, one in another
        // thread and one here.
        std::thread outra([&] { ca.GerarArquivos(pasta.Texto()); });
        cb.GerarArquivos(pasta.Texto());
        outra.join();
        const Conteudo final = LePasta(pasta.Caminho());
        // The folder must equal one whole load, which rules out a mix of the two and any leftover
        // temporary file.
        EXPECT_TRUE(final == a || final == b) << "rodada " << rodada;
    }
}

TEST(GravacaoCarga, EsperaLimitadaPelaPastaOcupada) {
    PastaTemporaria pasta;
    testes::EscreveArquivo(pasta / "CADTXT.TXT", "anterior");
    // This is a separate open of the folder. flock locks belong to the open file description, so
    // this lock also blocks GravacaoCarga's own lock within this process.
    const int outra = ::open(pasta.Texto().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(::flock(outra, LOCK_EX), 0);
    // The constructor waits for the lock for at most 100 ms here and then throws with the expected
    // message.
    EXPECT_THAT([&] { GravacaoCarga g(pasta.Texto(), {}, std::chrono::milliseconds(100)); },
                ThrowsMessage<EArquivo>("A pasta \"" + pasta.Texto() +
                                        "\" está em uso por outra geração de arquivos de carga há "
                                        "mais de 1 s. Tente novamente quando ela terminar."));
    std::stop_source parada;
    std::thread pede([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        parada.request_stop();
    });
    // With an hour-long wait, the stop requested after 50 ms ends the wait with EInterrompido.
    EXPECT_THROW(GravacaoCarga(pasta.Texto(), parada.get_token(), std::chrono::hours(1)),
                 EInterrompido);
    pede.join();
    ::close(outra); // the lock goes with the descriptor
    TZADeCargaBal c;
    c.Produtos().New().Codigo = 1;
    c.GerarArquivos(pasta.Texto());
    // With the lock released, generation succeeds and replaces the old file.
    EXPECT_NE(LeArquivo(pasta / "CADTXT.TXT"), "anterior");
}

TEST(GravacaoCarga, ParadaAntesDasRenomeacoesNaoSubstituiNada) {
    const auto antiga = ComoConteudo(CargaMGV6(u"ANTIGA"));
    const auto nova = CargaMGV6(u"NOVA");
    PastaTemporaria pasta;
    Grava(pasta.Caminho(), antiga);
    std::stop_source parada;
    {
        GravacaoCarga gravacao(pasta.Texto(), parada.get_token());
        gravacao.Prepara(nova[0].Nome, nova[0].Bytes, true);
        gravacao.Prepara(nova[1].Nome, nova[1].Bytes);
        parada.request_stop();
        // After a stop, both Prepara and Conclui throw and nothing has been replaced. Leaving the
        // scope removes the two temporary files already written.
        EXPECT_THROW(gravacao.Prepara(nova[2].Nome, nova[2].Bytes), EInterrompido);
        EXPECT_THROW(gravacao.Conclui(), EInterrompido);
        EXPECT_TRUE(gravacao.Substituidos().empty());
    }
    EXPECT_EQ(LePasta(pasta.Caminho()), antiga);

    // Asked during the writers' work: the driver stops before any file.
    std::stop_source outra;
    TZADeCargaBal c;
    PreencheMGV6(c, 3, u"NOVA");
    c.Interrupcao = outra.get_token();
    c.OnProgresso = [&](const std::u16string&, int atual, int) {
        // The third product's report, with 2 done, requests the stop while the records are still
        // being built.
        if (atual == 2) {
            outra.request_stop();
        }
    };
    EXPECT_THROW(c.GerarArquivos(pasta.Texto()), EInterrompido);
    EXPECT_EQ(LePasta(pasta.Caminho()), antiga);
}

TEST(GravacaoCarga, TemporariosDeProcessosEncerradosSaoRemovidos) {
    // The child exits and is reaped at once, so its pid belongs to no running process when
    // generation looks at the temporary names.
    const pid_t morto = ::fork();
    if (morto == 0) {
        ::_exit(0);
    }
    ::waitpid(morto, nullptr, 0);
    const std::string m = std::to_string(morto);
    PastaTemporaria pasta;
    // These match the removal pattern: a hidden load-file name, .tmp-, the pid of an ended
    // process, and a numeric counter.
    const std::vector<std::string> removidos = {".ITENSMGV.TXT.tmp-" + m + "-0",
                                                ".CADTXT.TXT.tmp-" + m + "-12"};
    const std::vector<std::string> mantidos = {
        ".DEPTO.TXT.tmp-1-3",          // its process (init) still runs
        ".notas.txt.tmp-" + m + "-0",  // not a load file of ours
        "CADTXT.TXT.tmp-" + m + "-0",  // not hidden: not our pattern
        ".CADTXT.TXT.tmp-" + m + "-x", // idem
    };
    for (const auto& nome : removidos) {
        testes::EscreveArquivo(pasta / nome, "sobra");
    }
    for (const auto& nome : mantidos) {
        testes::EscreveArquivo(pasta / nome, "outro");
    }
    TZADeCargaBal c;
    c.Produtos().New().Codigo = 1;
    c.GerarArquivos(pasta.Texto());
    for (const auto& nome : removidos) {
        EXPECT_FALSE(fs::exists(pasta / nome)) << nome;
    }
    for (const auto& nome : mantidos) {
        EXPECT_TRUE(fs::exists(pasta / nome)) << nome;
    }
}

TEST(GravacaoCarga, ArquivoNovoFicaComAsPermissoesEODonoDoAnterior) {
    PastaTemporaria pasta;
    testes::EscreveArquivo(pasta / "CADTXT.TXT", "anterior");
    testes::EscreveArquivo(pasta / "SETORTXT.TXT", "anterior");
    fs::permissions(pasta / "CADTXT.TXT", fs::perms(0640));
    fs::permissions(pasta / "SETORTXT.TXT", fs::perms(0444));
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown((pasta / "CADTXT.TXT").c_str(), Ninguem, Ninguem), 0);
    }
    TZADeCargaBal c;
    TZADeCargaBalItem& p = c.Produtos().New();
    p.Codigo = 1;
    p.Setor().Descricao = u"FRIOS";
    p.InformacaoExtra().Receita = u"Receita";
    // With umask 022, a file created with mode 0666 ends up 0644. The old umask is restored right
    // after.
    const mode_t mascara = ::umask(022);
    c.GerarArquivos(pasta.Texto());
    ::umask(mascara);
    struct stat cad {
    }, setor{}, receita{};
    ASSERT_EQ(::stat((pasta / "CADTXT.TXT").c_str(), &cad), 0);
    ASSERT_EQ(::stat((pasta / "SETORTXT.TXT").c_str(), &setor), 0);
    ASSERT_EQ(::stat((pasta / "REC_ASS.TXT").c_str(), &receita), 0);
    EXPECT_NE(LeArquivo(pasta / "CADTXT.TXT"), "anterior");
    EXPECT_NE(LeArquivo(pasta / "SETORTXT.TXT"), "anterior");
    EXPECT_EQ(cad.st_mode & 07777, 0640u);
    EXPECT_EQ(setor.st_mode & 07777, 0444u);
    // The two existing files keep modes 0640 and 0444. Under root, CADTXT.TXT also keeps its owner
    // and group of 65534.
    EXPECT_EQ(receita.st_mode & 07777, 0644u) << "a new file: the usual mode";
    if (root) {
        EXPECT_EQ(cad.st_uid, Ninguem);
        EXPECT_EQ(cad.st_gid, Ninguem);
    }
}

TEST(GravacaoCarga, NomeQueELinkSimbolicoERecusadoSemTocarNaCarga) {
    PastaTemporaria pasta;
    fs::create_directory(pasta / "destino");
    testes::EscreveArquivo(pasta / "destino/CADTXT.TXT", "anterior");
    testes::EscreveArquivo(pasta / "alvo.txt", "alvo");
    // SETORTXT.TXT in the target folder is a link to a file outside it.
    fs::create_symlink(pasta / "alvo.txt", pasta / "destino/SETORTXT.TXT");
    const Conteudo antes = LePasta(pasta / "destino");
    TZADeCargaBal c;
    TZADeCargaBalItem& p = c.Produtos().New();
    p.Codigo = 1;
    p.Setor().Descricao = u"FRIOS";
    EXPECT_THAT([&] { c.GerarArquivos(pasta / "destino"); },
                ThrowsMessage<EArquivo>(
                    HasSubstr("\"" + (pasta / "destino/SETORTXT.TXT") + "\" é um link simbólico")));
    EXPECT_TRUE(fs::is_symlink(pasta / "destino/SETORTXT.TXT"));
    EXPECT_EQ(LeArquivo(pasta / "alvo.txt"), "alvo");
    // The link is not followed or removed, and CADTXT.TXT is not replaced either, so the whole
    // folder is unchanged.
    EXPECT_EQ(LePasta(pasta / "destino"), antes);
}

// Temporary names are a little longer than the final ones; wherever the final
// path fits the system's limit, the load must be written.
TEST(GravacaoCarga, PastaNoLimiteDoTamanhoDeCaminho) {
    PastaTemporaria raiz;
    std::string pasta = raiz.Texto();
    // The final path, folder plus /CADTXT.TXT, stays at most PATH_MAX - 3 characters. The
    // temporary name adds at least eight more, so its full path is longer than PATH_MAX allows.
    const std::size_t alvo = PATH_MAX - 1 - std::string("/CADTXT.TXT").size() - 2;
    while (pasta.size() + 1 < alvo) {
        // Each level adds up to 200 letters, and the last level is cut so the folder path ends at
        // or just below the target length.
        pasta += "/" + std::string(std::min<std::size_t>(200, alvo - pasta.size() - 1), 'p');
        ASSERT_EQ(::mkdir(pasta.c_str(), 0755), 0) << pasta.size();
    }
    TZADeCargaBal c;
    c.Produtos().New().Codigo = 1;
    c.GerarArquivos(pasta);
    EXPECT_EQ(c.ArquivosGerados(), std::vector<std::string>{pasta + "/CADTXT.TXT"});
    // Only CADTXT.TXT remains, so no temporary file was left at this depth.
    EXPECT_EQ(LePasta(pasta).size(), 1u);
}

} // namespace
} // namespace cargabal
