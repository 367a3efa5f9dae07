/*
 * Starts xdg-open on a file with posix_spawnp, then polls its exit status with a non-blocking
 * waitpid until a deadline, and turns the outcome into a TAbertura. A spawn that fails with ENOENT
 * becomes SemXdgOpen. Other spawn errors, non-zero exits and deaths by signal become Falhou, with
 * a reason in Portuguese. A child still running at the deadline is handed to a detached thread
 * that waits for it, so it does not stay behind as a zombie.
 */
#include "atualizacao/AbreArquivo.hpp"

#include "comum/ErroSistema.hpp"

#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace atualizacao {

namespace {

using TSituacao = TAbertura::TSituacao;

// xdg-open's documented exit statuses.
std::string MotivoDoStatus(int status) {
    switch (status) {
    case 1:
        return "o xdg-open recusou o pedido";
    case 2:
        return "o arquivo não foi encontrado";
    case 3:
        return "nenhum programa da área de trabalho abre este tipo de arquivo";
    case 4:
        return "o programa da área de trabalho não conseguiu abri-lo";
    default:
        return "o xdg-open terminou com o código " + std::to_string(status);
    }
}

} // namespace

TAbertura AbreComXdgOpen(const std::filesystem::path& arquivo, std::chrono::milliseconds espera) {
    std::string programa = "xdg-open";
    std::string caminho = arquivo.string();
    // argv needs non-const char*, so it points into the two local strings, which outlive the spawn
    // call; the list ends with nullptr as exec requires.
    char* argv[] = {programa.data(), caminho.data(), nullptr};
    pid_t pid = -1;
    // posix_spawnp searches PATH and returns the error number itself instead of setting errno.
    if (const int erro = ::posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
        erro != 0) {
        if (erro == ENOENT) {
            return {TSituacao::SemXdgOpen, "o xdg-open, que abre arquivos com o programa padrão "
                                           "da área de trabalho, não está instalado"};
        }
        return {TSituacao::Falhou,
                "não foi possível executar o xdg-open: " + comum::DescricaoErroSistema(erro)};
    }
    // The deadline uses the steady clock, so a change of the wall clock neither shortens nor
    // stretches the wait.
    const auto fim = std::chrono::steady_clock::now() + espera;
    while (true) {
        int estado = 0;
        const pid_t r = ::waitpid(pid, &estado, WNOHANG);
        // 0 means the child is still running; only r == pid carries a status to read.
        if (r == pid) {
            if (WIFEXITED(estado) && WEXITSTATUS(estado) == 0) {
                return {TSituacao::Aberto, {}};
            }
            return {TSituacao::Falhou, WIFEXITED(estado) ? MotivoDoStatus(WEXITSTATUS(estado))
                                                         : "o xdg-open foi interrompido"};
        }
        if (r < 0) {
            return {TSituacao::Aberto, {}}; // reaped elsewhere: nothing to tell
        }
        if (std::chrono::steady_clock::now() >= fim) {
            // Some desktops run the program in the foreground of xdg-open.
            std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
            return {TSituacao::Aberto, {}};
        }
        // With the default wait of 5 s, this gives at most about 250 checks before the deadline.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

} // namespace atualizacao
