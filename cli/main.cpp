// Entry of the `cargabal` command-line tool: integrators and scheduled jobs
// drive the generator without a display.
#include "cli/Comandos.hpp"
#include "cli/Saida.hpp"

#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <new>
#include <unistd.h>

namespace {

struct Comando {
    const char* Nome;
    int (*Executa)(const cli::Argumentos&);
    const char* Resumo;
};

constexpr Comando Comandos[] = {
    {"gerar", cli::ComandoGerar, "gera os arquivos de carga de um modelo a partir de um JSON"},
    {"exportar", cli::ComandoExportar, "exporta os produtos do banco, como o botão Exportar"},
    {"ler", cli::ComandoLer, "mostra em JSON os produtos de uma carga gravada"},
    {"verificar", cli::ComandoVerificar, "confere os arquivos de uma carga contra os layouts"},
    {"comparar", cli::ComandoComparar, "mostra o que mudou entre duas cargas"},
    {"layout", cli::ComandoLayout, "mostra as colunas de cada registro dos arquivos de um modelo"},
    {"modelos", cli::ComandoModelos, "lista os modelos de balança conhecidos"},
    {"versao", cli::ComandoVersao, "mostra o que o atualizador lê do recurso de versão"},
    {"atualizar", cli::ComandoAtualizar, "baixa e abre o atualizador, como o menu Atualizar"},
};

void Ajuda(std::ostream& out) {
    out << "Uso: cargabal COMANDO [OPÇÕES]\n\nComandos:\n";
    for (const Comando& c : Comandos) {
        out << "  " << c.Nome << std::string(11 - std::strlen(c.Nome), ' ') << c.Resumo << '\n';
    }
    out << "\nUse \"cargabal COMANDO --help\" para as opções de cada comando.\n"
           "Exemplo: cargabal gerar --modelo modFilizola --produtos produtos.json "
           "--destino /tmp/carga\n";
}

constexpr char MensagemSemMemoria[] = "Memória insuficiente: o comando não pôde ser concluído.\n";

void AvisaSemMemoria() {
    // Whatever memory a longer message would need may not be there.
    [[maybe_unused]] const ssize_t n =
        ::write(STDERR_FILENO, MensagemSemMemoria, sizeof MensagemSemMemoria - 1);
}

// Some libraries allocate where they cannot throw (the JSON parser frees a
// large document with a work list of its own): out of memory there still
// ends in the message and status 1, not in an abort.
[[noreturn]] void AoTerminar() {
    if (const std::exception_ptr atual = std::current_exception()) {
        try {
            std::rethrow_exception(atual);
        } catch (const std::bad_alloc&) {
            AvisaSemMemoria();
            ::_exit(cli::SaidaErro);
        } catch (...) {
        }
    }
    std::abort();
}

// Runs a command: every error ends in a message and a status, out of memory
// included, and output that did not reach its reader is an error too.
int Executa(const Comando& c, const cli::Argumentos& args) {
    int saida = cli::SaidaErro;
    try {
        saida = c.Executa(args);
    } catch (const std::bad_alloc&) {
        AvisaSemMemoria();
        return cli::SaidaErro;
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        return cli::SaidaErro;
    }
    if (const int erro = cli::EscreveNaSaida({}); erro != 0 && saida == cli::SaidaSucesso) {
        cli::AvisaFalhaNaSaida(erro);
        return cli::SaidaErro;
    }
    return saida;
}

} // namespace

int main(int argc, char** argv) {
    // The regional number settings of the Urano price texts come from the
    // environment's locale, as on the store's desktop.
    std::setlocale(LC_NUMERIC, "");
    // A file-size limit must surface as a write error with a message, not
    // kill the process halfway through a file.
    std::signal(SIGXFSZ, SIG_IGN);
    // Likewise a closed pipe on standard output: an error with a message.
    std::signal(SIGPIPE, SIG_IGN);
    std::set_terminate(AoTerminar);

    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        Ajuda(argc < 2 ? std::cerr : std::cout);
        return argc < 2 ? cli::SaidaUso : cli::SaidaSucesso;
    }
    const cli::Argumentos args(argv + 2, argv + argc);
    for (const Comando& c : Comandos) {
        if (std::strcmp(argv[1], c.Nome) == 0) {
            return Executa(c, args);
        }
    }
    std::cerr << "Comando desconhecido: \"" << argv[1] << "\"\n\n";
    Ajuda(std::cerr);
    return cli::SaidaUso;
}
