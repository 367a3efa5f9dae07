#include "cli/Acompanhar.hpp"

#include "app/Exportacao.hpp"
#include "app/VigiaProdutos.hpp"
#include "cargabal/Formatacao.hpp"
#include "cli/Comandos.hpp"
#include "cli/MudancasCarga.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <iostream>
#include <optional>
#include <poll.h>
#include <stdexcept>
#include <string_view>
#include <unistd.h>

namespace cli {

namespace {

using Relogio = std::chrono::steady_clock;
using std::chrono::seconds;

// ---- Signals ----------------------------------------------------------------

volatile std::sig_atomic_t GTermina = 0;
volatile std::sig_atomic_t GRecarrega = 0;
int GAcorda = -1; // write end of the pipe that wakes the wait

void AoSinal(int sinal) {
    const int erro = errno;
    if (sinal == SIGHUP) {
        GRecarrega = 1;
    } else {
        GTermina = 1;
    }
    [[maybe_unused]] const ssize_t n = ::write(GAcorda, "s", 1);
    errno = erro;
}

// SIGTERM and SIGINT end the loop after the export in hand; SIGHUP asks for
// the settings to be read again. Each also wakes the wait through a pipe.
class TSinais {
public:
    TSinais() {
        if (::pipe2(FPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
            throw std::runtime_error("Não foi possível preparar o tratamento de sinais.");
        }
        GAcorda = FPipe[1];
        GTermina = 0;
        GRecarrega = 0;
        struct sigaction acao {};
        acao.sa_handler = AoSinal;
        sigemptyset(&acao.sa_mask);
        acao.sa_flags = SA_RESTART;
        for (std::size_t i = 0; i < std::size(Sinais); ++i) {
            ::sigaction(Sinais[i], &acao, &FAnteriores[i]);
        }
        // The journal going away must not end the service halfway.
        struct sigaction ignora {};
        ignora.sa_handler = SIG_IGN;
        ::sigaction(SIGPIPE, &ignora, &FPipeAnterior);
    }
    ~TSinais() {
        for (std::size_t i = 0; i < std::size(Sinais); ++i) {
            ::sigaction(Sinais[i], &FAnteriores[i], nullptr);
        }
        ::sigaction(SIGPIPE, &FPipeAnterior, nullptr);
        GAcorda = -1;
        ::close(FPipe[0]);
        ::close(FPipe[1]);
    }
    TSinais(const TSinais&) = delete;
    TSinais& operator=(const TSinais&) = delete;

    int Leitura() const { return FPipe[0]; }
    void Esvazia() const {
        char lixo[64];
        while (::read(FPipe[0], lixo, sizeof lixo) > 0) {
        }
    }

private:
    static constexpr int Sinais[] = {SIGTERM, SIGINT, SIGHUP};
    int FPipe[2] = {-1, -1};
    struct sigaction FAnteriores[std::size(Sinais)]{};
    struct sigaction FPipeAnterior {};
};

// One line on standard error, in one write: no colours, no time (the journal
// adds it).
void Registra(const std::string& linha) {
    const std::string texto = linha + '\n';
    std::cerr.write(texto.data(), static_cast<std::streamsize>(texto.size()));
    std::cerr.flush();
}

// A message of the server, the system or the generator as one sentence on
// one line: libpq's texts span lines and may end without a full stop.
std::string Frase(std::string_view texto) {
    std::string frase;
    bool espaco = false;
    for (const char c : texto) {
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
            espaco = !frase.empty();
            continue;
        }
        if (espaco) {
            frase += ' ';
            espaco = false;
        }
        frase += c;
    }
    if (!frase.empty() && frase.back() != '.' && frase.back() != '!' && frase.back() != '?') {
        frase += '.';
    }
    return frase;
}

std::string Rotulo(cargabal::TZADeCargaBalModelo modelo) {
    return cargabal::Utf8(cargabal::ModeloStr(modelo));
}

// ---- The loop ---------------------------------------------------------------

class TAcompanhamento {
public:
    TAcompanhamento(const TLeAjustes& leAjustes, const TOpcoesAcompanhar& opcoes,
                    TAjustesExportacao ajustes)
        : FLeAjustes(leAjustes), FIntervalo(opcoes.IntervaloSegundos),
          FCanal(opcoes.Canal.value_or("")), FAjustes(std::move(ajustes)) {
        if (opcoes.Canal) {
            FEscuta.emplace(FDm.ZConnection1, *opcoes.Canal);
        }
        FGerador.SoSubstituiAlterados = true;
        FGerador.Estrito = opcoes.Estrito;
        Aplica();
    }

    int Executa(const TSinais& sinais) {
        Registra(Descricao());
        auto proxima = Relogio::now();
        while (GTermina == 0) {
            if (GRecarrega != 0) {
                GRecarrega = 0;
                Recarrega();
                proxima = Relogio::now();
            }
            if (Relogio::now() >= proxima) {
                proxima = Ciclo();
                continue;
            }
            Aguarda(proxima, sinais);
        }
        Registra("Encerrado por sinal.");
        return SaidaSucesso;
    }

private:
    void Aplica() {
        loja::TConexao& c = FDm.ZConnection1;
        c.Server = FAjustes.Configuracao.Host;
        c.Password = FAjustes.Configuracao.Senha;
        c.Username = FAjustes.Configuracao.Login;
        c.Database = FAjustes.Configuracao.Nome;
        c.TempoLimiteConsulta = FAjustes.Configuracao.TempoLimite;
        FGerador.Modelo = FAjustes.Modelo;
    }

    std::string Descricao() const {
        std::string texto = "Acompanhando o banco \"" + FAjustes.Configuracao.Nome + "\" em " +
                            FAjustes.Configuracao.Host + ": carga " + Rotulo(FAjustes.Modelo) +
                            " em " + FAjustes.Pasta + ", verificação a cada " +
                            std::to_string(FIntervalo.count()) + " s";
        if (FEscuta) {
            texto += " e a cada aviso no canal \"" + FCanal + "\"";
        }
        return texto + ".";
    }

    void Recarrega() {
        Registra("Sinal SIGHUP: relendo a configuração.");
        std::optional<TAjustesExportacao> novos;
        try {
            novos = FLeAjustes();
        } catch (const std::exception& e) {
            Registra(Frase(e.what()));
        }
        if (novos) {
            FAjustes = std::move(*novos);
            Aplica();
            // The database settings may have changed: connect (and listen) anew.
            FDm.ZConnection1.SetConnected(false);
            Registra(Descricao());
        } else {
            Registra("A configuração anterior continua valendo.");
        }
        FPendente = true;
    }

    // One check, and an export when it found a change. Returns when to check
    // next.
    Relogio::time_point Ciclo() {
        try {
            for (;;) {
                if (FEscuta) {
                    FEscuta->Garante();
                }
                VerificaEExporta();
                // A check that had to reconnect lost the listening; and a
                // notification may have come in with the results. Either way
                // the state may have moved on since the snapshot: again.
                if (!FEscuta || GTermina != 0) {
                    break;
                }
                const bool escutaNova = FEscuta->Garante();
                const bool aviso = FEscuta->Consome();
                if (!escutaNova && !aviso) {
                    break;
                }
            }
        } catch (const loja::EBancoDados& e) {
            if (loja::ConexaoPerdida(FDm.ZConnection1)) {
                FDm.ZConnection1.SetConnected(false);
                if (!FBancoFora) {
                    Registra("Banco de dados inacessível: " + Frase(e.what()) +
                             " Novas tentativas com esperas crescentes, até " +
                             std::to_string(FIntervalo.count()) + " s.");
                    FBancoFora = true;
                }
            } else {
                Falha(e.what());
            }
            return Relogio::now() + EsperaAposFalha();
        } catch (const std::exception& e) {
            Falha(e.what());
            return Relogio::now() + EsperaAposFalha();
        }
        if (FBancoFora) {
            Registra("Banco de dados acessível de novo.");
            FBancoFora = false;
        }
        if (!FUltimaFalha.empty()) {
            Registra("Exportação normalizada.");
            FUltimaFalha.clear();
        }
        FEsperaFalha = seconds(0);
        return Relogio::now() + FIntervalo;
    }

    void VerificaEExporta() {
        loja::TInstantaneo instantaneo(FDm.ZConnection1);
        const loja::TResumoProdutos resumo = loja::ResumoProdutos(FDm, FAjustes.PrecoFuturo);
        if (!FPendente && resumo == FUltimoResumo) {
            instantaneo.Confirma();
            return;
        }
        // The rows go to the generator as they come; nothing reaches the
        // folder before the load is concluded.
        loja::TLinhasProdutos linhas(FDm, FAjustes.PrecoFuturo);
        cargabal::CargaEmGeracao carga(FGerador, FAjustes.Pasta);
        linhas.Envia(carga);
        instantaneo.Confirma();

        const TCargaNaPasta antes = LeCargaNaPasta(FAjustes.Modelo, FAjustes.Pasta);
        // Until it succeeds, the next check exports whatever it finds: a
        // failure may have left the folder between two loads.
        FPendente = true;
        carga.Conclui();
        if (const auto contagem = cargabal::Conta(FGerador.Achados());
            contagem.AlemDeTextosCortados()) {
            Registra(cargabal::ResumoAchados(contagem));
        }
        for (const std::string& linha :
             RelatoExportacao(FAjustes.Modelo, antes,
                              LeCargaNaPasta(FAjustes.Modelo, FAjustes.Pasta), FGerador.Numeros)) {
            Registra(linha);
        }
        FUltimoResumo = resumo;
        FPendente = false;
    }

    // Logged once until the message changes or the export works again.
    void Falha(const std::string& mensagem) {
        FPendente = true;
        if (mensagem != FUltimaFalha) {
            Registra("Falha na exportação: " + Frase(mensagem) +
                     " Novas tentativas com esperas crescentes, até " +
                     std::to_string(FIntervalo.count()) + " s.");
            FUltimaFalha = mensagem;
        }
    }

    seconds EsperaAposFalha() {
        FEsperaFalha =
            FEsperaFalha == seconds(0) ? seconds(1) : std::min(FEsperaFalha * 2, FIntervalo);
        return FEsperaFalha;
    }

    // Sleeps until `proxima`, a signal, or a notification (which brings the
    // check forward to now).
    void Aguarda(Relogio::time_point& proxima, const TSinais& sinais) {
        using std::chrono::milliseconds;
        const auto falta = std::chrono::ceil<milliseconds>(proxima - Relogio::now()).count();
        pollfd fds[2] = {{sinais.Leitura(), POLLIN, 0},
                         {FEscuta ? FEscuta->Socket() : -1, POLLIN, 0}};
        const int prontos =
            ::poll(fds, 2, static_cast<int>(std::clamp<long long>(falta, 0, INT_MAX)));
        if (prontos <= 0) {
            return;
        }
        if (fds[0].revents != 0) {
            sinais.Esvazia();
        }
        if (fds[1].revents != 0 && FEscuta->Consome()) {
            proxima = Relogio::now();
        }
    }

    const TLeAjustes& FLeAjustes;
    const seconds FIntervalo;
    const std::string FCanal;
    TAjustesExportacao FAjustes;
    loja::TDM1 FDm;
    std::optional<loja::TEscuta> FEscuta;
    cargabal::TZADeCargaBal FGerador;
    loja::TResumoProdutos FUltimoResumo;
    bool FPendente = true; // export at the next check whatever the digest says
    bool FBancoFora = false;
    std::string FUltimaFalha;
    seconds FEsperaFalha{0};
};

} // namespace

int Acompanha(const TLeAjustes& leAjustes, const TOpcoesAcompanhar& opcoes) {
    auto ajustes = leAjustes();
    if (!ajustes) {
        return SaidaUso;
    }
    const TSinais sinais;
    TAcompanhamento acompanhamento(leAjustes, opcoes, std::move(*ajustes));
    return acompanhamento.Executa(sinais);
}

} // namespace cli
