// `cargabal atualizar`: the window's "Download Atualizador" without a window,
// for scripts that keep the maker's updater current on many computers.
// Messages and progress go to standard error.
#include "atualizacao/AbreArquivo.hpp"
#include "atualizacao/Limites.hpp"
#include "atualizacao/uAtualizacaoAPI.hpp"
#include "cli/Comandos.hpp"

#include <condition_variable>
#include <csignal>
#include <deque>
#include <filesystem>
#include <future>
#include <iostream>
#include <mutex>
#include <optional>
#include <thread>

namespace cli {

namespace {

namespace fs = std::filesystem;
using atualizacao::TAtualizacaoAPI;

// Usage text: ComandoAtualizar writes it to standard output for --help and to standard error after
// an option error, so scripts get the usage text on stdout only when they ask for it.
void AjudaAtualizar(std::ostream& out) {
    out << "Uso: cargabal atualizar [--ini ARQUIVO] [--pasta PASTA] [--sem-abrir]\n\n"
           "Faz o que o menu Atualizar > Download Atualizador faz, sem janela: confere a\n"
           "cópia do atualizador na pasta com o serviço de atualização, baixa e instala a\n"
           "versão atual quando preciso, e abre o atualizador.\n"
           "  --ini ARQUIVO  o único arquivo de configuração a ler, com o endereço do\n"
           "                 serviço (seção \"atualizacao\", chave \"servidor\"); padrão:\n"
           "                 arquivo.ini ao lado do programa ou, instalado, o do usuário\n"
           "                 em ~/.config/orbitra-cargabal e o do sistema\n"
           "  --pasta PASTA  pasta do atualizador; padrão: a do programa ou, instalado,\n"
           "                 ~/.local/share/orbitra-cargabal\n"
           "  --sem-abrir    não abre o atualizador no fim\n\n"
           "Saída: 0 quando a pasta termina com uma cópia atual do atualizador, 1 quando\n"
           "não (a mensagem diz por quê), 2 para uso incorreto.\n\n"
           "Exemplo: cargabal atualizar --sem-abrir\n";
}

struct Opcoes {
    std::optional<std::string> Ini, Pasta;
    bool SemAbrir = false;
    bool Ajuda = false;
};

// Reads the arguments in one pass. A repeated --ini or --pasta keeps its last value. --help does
// not stop the reading, so an unknown option after it still fails. Any failure prints its reason
// and returns empty, which the caller turns into SaidaUso.
std::optional<Opcoes> LeOpcoes(const Argumentos& args) {
    Opcoes o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Both value options share one branch by pointing at the optional they fill.
        std::optional<std::string>* destino = a == "--ini"     ? &o.Ini
                                              : a == "--pasta" ? &o.Pasta
                                                               : nullptr;
        if (destino != nullptr) {
            // A value option as the last argument has nothing to take.
            if (i + 1 >= args.size()) {
                std::cerr << "A opção " << a << " precisa de um valor.\n";
                return std::nullopt;
            }
            *destino = args[++i];
        } else if (a == "--sem-abrir") {
            o.SemAbrir = true;
        } else if (a == "--help" || a == "-h") {
            o.Ajuda = true;
        } else {
            std::cerr << "Opção desconhecida: \"" << a << "\"\n";
            return std::nullopt;
        }
    }
    return o;
}

// Only the handler writes it and only the main loop reads it. The handler does no other work: the
// cancel happens in the loop.
volatile std::sig_atomic_t Interrompido = 0;

extern "C" void AoInterromper(int) {
    Interrompido = 1;
}

// The main thread plays the user-interface thread: the download's worker
// hands its events here.
class TFilaPrincipal final : public atualizacao::IThreadUI {
public:
    void Enfileira(std::function<void()> chamada) override {
        {
            std::lock_guard trava(FTrava);
            FFila.push_back(std::move(chamada));
        }
        FAviso.notify_one();
    }

    // On the main thread the call runs at once. Queuing it there would hang, because that thread
    // both waits and drains the queue. Other threads queue it and block until the main thread has
    // run it.
    void ExecutaEEspera(std::function<void()> chamada) override {
        if (std::this_thread::get_id() == FPrincipal) {
            chamada();
            return;
        }
        std::promise<void> feito;
        auto futuro = feito.get_future();
        // Capturing by reference holds because this frame waits on futuro until set_value.
        Enfileira([&] {
            try {
                chamada();
            } catch (...) {
            }
            feito.set_value();
        });
        futuro.wait();
    }

    // Nothing to paint: the work runs here.
    void Aguarda(const std::function<void()>& trabalho) override { trabalho(); }

    // Runs one queued call, or returns after a short wait without one.
    void ProcessaUma() {
        // The 200 ms limit bounds how long the loop in ComandoAtualizar takes to notice an
        // interruption or the end of the work when no calls arrive.
        std::unique_lock trava(FTrava);
        if (!FAviso.wait_for(trava, std::chrono::milliseconds(200),
                             [&] { return !FFila.empty(); })) {
            return;
        }
        auto chamada = std::move(FFila.front());
        FFila.pop_front();
        // Unlocking first lets the call queue further calls without deadlocking on FTrava.
        trava.unlock();
        chamada();
    }

private:
    std::thread::id FPrincipal = std::this_thread::get_id();
    std::mutex FTrava;
    std::condition_variable FAviso;
    std::deque<std::function<void()>> FFila;
};

class TShellTerminal final : public atualizacao::IShell {
public:
    explicit TShellTerminal(bool semAbrir) : FSemAbrir(semAbrir) {}

    // The path is kept even with --sem-abrir, so the outcome messages can name the copy. An empty
    // string is returned then.
    std::string Abre(const fs::path& arquivo) override {
        Copia = arquivo;
        if (FSemAbrir) {
            return {};
        }
        std::cerr << "Abrindo o atualizador \"" << arquivo.string() << "\".\n";
        return atualizacao::AbreComXdgOpen(arquivo).Motivo;
    }
    void Avisa(const std::string& mensagem) override { std::cerr << mensagem << '\n'; }

    std::optional<fs::path> Copia;

private:
    bool FSemAbrir;
};

// Progress as a line at every tenth of the size (every 10 MiB without one).
class TStatusTerminal final : public atualizacao::IStatusAtualizacao {
public:
    void Mostra() override {
        std::cerr << "Baixando o atualizador"
                  << (FMaximo > 0 ? " (" + atualizacao::TextoMiB(FMaximo) + ")" : std::string())
                  << "...\n";
    }
    void Fecha() override {}
    void DefineMaximo(std::int32_t maximo) override {
        FMaximo = maximo;
        FPasso = 0;
    }
    // With a known size the step is the tenth reached: for FMaximo 50,000,000 and posicao
    // 26,000,000 it is 260,000,000 / 50,000,000 = 5, printed as 50%. The product is taken in 64
    // bits, so it holds for any int32 position. A line is printed only when the step grows, so
    // each tenth appears once; DefineMaximo resets the count.
    void DefinePosicao(std::int32_t posicao) override {
        constexpr std::int64_t DezMiB = 10 * 1024 * 1024;
        const std::int64_t passo =
            FMaximo > 0 ? std::int64_t{posicao} * 10 / FMaximo : std::int64_t{posicao} / DezMiB;
        if (passo <= FPasso) {
            return;
        }
        FPasso = passo;
        if (FMaximo > 0) {
            std::cerr << "  " << passo * 10 << "%\n";
        } else {
            std::cerr << "  " << atualizacao::TextoMiB(static_cast<std::uint64_t>(posicao)) << "\n";
        }
    }
    // The prefix is TextoVelocidade(0) up to its colon, computed once. Texts starting with it are
    // speed updates and are dropped.
    void DefineTexto(const std::string& texto) override {
        // The speed belongs to the window's bar; other texts say what happens.
        static const std::string velocidade =
            atualizacao::TextoVelocidade(0).substr(0, atualizacao::TextoVelocidade(0).find(':'));
        if (!texto.starts_with(velocidade)) {
            std::cerr << texto << '\n';
        }
    }

private:
    std::int64_t FMaximo = -1;
    std::int64_t FPasso = 0;
};

} // namespace

// Reads the options, checks the given paths, and wires the terminal queue, shell and status into
// the update API. It then installs the handlers, starts the check and pumps queued calls until the
// work ends. Finally it maps the outcome to the exit code.
int ComandoAtualizar(const Argumentos& args) {
    const auto opcoes = LeOpcoes(args);
    if (!opcoes) {
        std::cerr << '\n';
        AjudaAtualizar(std::cerr);
        return SaidaUso;
    }
    if (opcoes->Ajuda) {
        AjudaAtualizar(std::cout);
        return SaidaSucesso;
    }
    std::error_code ec;
    // The error_code overloads keep a path that cannot be examined from throwing; it counts as not
    // found.
    if (opcoes->Pasta && !fs::is_directory(*opcoes->Pasta, ec)) {
        std::cerr << "Pasta não encontrada: \"" << *opcoes->Pasta << "\"\n";
        return SaidaUso;
    }
    if (opcoes->Ini && !fs::is_regular_file(*opcoes->Ini, ec)) {
        std::cerr << "Arquivo de configuração não encontrado: \"" << *opcoes->Ini << "\"\n";
        return SaidaUso;
    }
    // Without options, the folder and the settings the window uses.
    const atualizacao::TPastaDoAtualizador pasta(
        opcoes->Pasta ? std::optional<fs::path>(fs::absolute(*opcoes->Pasta, ec)) : std::nullopt,
        opcoes->Ini);
    TFilaPrincipal fila;
    TShellTerminal shell(opcoes->SemAbrir);
    // The factory gives each status request a fresh terminal status with its own progress count.
    TAtualizacaoAPI api({pasta, fila, shell, [] { return std::make_unique<TStatusTerminal>(); }});

    // An interrupted download is cancelled, which removes its file.
    struct sigaction acao {};
    acao.sa_handler = AoInterromper;
    ::sigaction(SIGINT, &acao, nullptr);
    ::sigaction(SIGTERM, &acao, nullptr);

    api.VerificarAtualizacao(); // an error raised here ends the command with its message
    bool cancelou = false;
    while (api.EmAndamento()) {
        // Stop is asked only once, and only while a download module exists. The loop keeps pumping
        // afterwards, so the events of the cancellation still run and EmAndamento can end.
        if (Interrompido != 0 && !cancelou && api.DMAtualizacaoAPI() != nullptr) {
            api.DMAtualizacaoAPI()->CDownload1.Stop();
            cancelou = true;
        }
        fila.ProcessaUma();
    }

    using TDesfecho = TAtualizacaoAPI::TDesfecho;
    // Only CopiaAtual exits with SaidaSucesso. A copy that could not be checked adds the service's
    // failure to the message, and any other outcome exits with SaidaErro without a further line
    // here.
    switch (api.Desfecho()) {
    case TDesfecho::CopiaAtual:
        std::cerr << "O atualizador está atualizado: \"" << shell.Copia->string() << "\"\n";
        return SaidaSucesso;
    case TDesfecho::CopiaNaoConferida:
        std::cerr << "Não foi possível conferir o atualizador \"" << shell.Copia->string()
                  << "\": " << api.FalhaDoServico() << ".\n";
        return SaidaErro;
    default:
        return SaidaErro;
    }
}

} // namespace cli
