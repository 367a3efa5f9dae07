/*
 * Bridges the download component's events to TAtualizacaoAPI. The start and progress events feed
 * the owner's current status window, the end event hands the file to ConcluirDownload, and the
 * failure event goes to FalhaDownload.
 */
#include "atualizacao/uDMAtualizacaoAPI.hpp"

#include "atualizacao/uAtualizacaoAPI.hpp"

namespace atualizacao {

std::string TextoVelocidade(std::int32_t Velocidade) {
    return "Valocidade: " + std::to_string(Velocidade) + " KB/s";
}

// The owner keeps each module in FModulos, so the reference held here stays valid for as long as
// the module lives.
TDMAtualizacaoAPI::TDMAtualizacaoAPI(TAtualizacaoAPI& dono, const IPastaPrograma& pasta,
                                     IThreadUI& threadUI)
    : CDownload1(pasta, threadUI), FDono(dono) {
    // The archive is checked under its temporary name before anything in
    // the folder changes.
    CDownload1.MantemTemporario(true);
    CDownload1.OnIniciaDownload(
        [this](const std::string& n, std::int32_t t) { CDownload1IniciaDownload(n, t); });
    CDownload1.OnRecebeDados(
        [this](std::int32_t v, std::int64_t p) { CDownload1RecebeDados(v, p); });
    CDownload1.OnTerminarDownload(
        [this](bool c, bool s, const std::string& a) { CDownload1TerminarDownload(c, s, a); });
    CDownload1.OnFalhaDownload([this](const std::string& m) { CDownload1FalhaDownload(m); });
}

void TDMAtualizacaoAPI::CDownload1IniciaDownload(const std::string&, std::int32_t TamanhoTotal) {
    // The window is fetched from the owner on each event, so it is always the latest one; when
    // there is none, the event changes nothing.
    if (auto* status = FDono.FStatusAtualizacaoAPI()) {
        status->DefinePosicao(0);
        status->DefineMaximo(TamanhoTotal);
        FDono.MostraStatus();
    }
}

void TDMAtualizacaoAPI::CDownload1RecebeDados(std::int32_t Velocidade, std::int64_t Progresso) {
    if (auto* status = FDono.FStatusAtualizacaoAPI()) {
        status->DefinePosicao(
            static_cast<std::int32_t>(static_cast<std::uint32_t>(Progresso & 0xFFFFFFFF)));
        status->DefineTexto(TextoVelocidade(Velocidade));
    }
}

void TDMAtualizacaoAPI::CDownload1TerminarDownload(bool Cancelado, bool,
                                                   const std::string& ArquivoBaixado) {
    if (auto* status = FDono.FStatusAtualizacaoAPI()) {
        status->DefineTexto("Conferindo o arquivo baixado...");
    }
    // Runs inside the hand-over the worker waits for: nothing may escape.
    try {
        // ConcluirDownload ends the run through its own guard, and an exception from it becomes a
        // message through FalhaDownload.
        FDono.ConcluirDownload(ArquivoBaixado, Cancelado);
    } catch (const std::exception& e) {
        FDono.FalhaDownload(e.what());
    }
}

void TDMAtualizacaoAPI::CDownload1FalhaDownload(const std::string& Mensagem) {
    FDono.FalhaDownload(Mensagem);
}

} // namespace atualizacao
