/*
 * Carries out a download in two stages. Baixar, on the caller's thread, checks the file name taken
 * from the address, makes the folder, asks for the size with a HEAD request through
 * IThreadUI::Aguarda, opens a hidden temporary file and starts the worker. Transfere fetches the
 * body with libcurl, whose callbacks count bytes against the limit, watch FCancelar and queue
 * speed reports. DoEndDownload then closes the file, renames or deletes it, and delivers either a
 * queued failure message or a waited-on end event. FEmAndamento stays set from Baixar until the
 * worker ends.
 */
#include "atualizacao/cDownload.hpp"

#include "atualizacao/Curl.hpp"
#include "comum/ErroSistema.hpp"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace atualizacao {

namespace {

// Shared by both requests. libcurl only points to the header list, so each caller declares the
// list before the handle, which keeps it alive as long as the handle.
curl::Easy NovaRequisicao(const std::string& url, const curl::Lista& cabecalhos,
                          long segundosSemResposta) {
    auto c = curl::NovoEasy(url, segundosSemResposta);
    curl_easy_setopt(c.get(), CURLOPT_HTTPHEADER, cabecalhos.get());
    // TLS 1.0 to 1.2, as far as the TLS library still allows the older ones.
    constexpr long versoes =
        static_cast<long>(CURL_SSLVERSION_TLSv1_0) | static_cast<long>(CURL_SSLVERSION_MAX_TLSv1_2);
    curl_easy_setopt(c.get(), CURLOPT_SSLVERSION, versoes);
    return c;
}

curl::Lista CabecalhoSemCache() {
    return curl::Lista(curl_slist_append(nullptr, "Cache-Control: no-cache"));
}

// The name must stay a plain file name in the download folder: an address
// must not be able to write elsewhere ("x?a=/../../y" gives "a=/../../y").
void ConfereNomeArquivo(const std::string& nome, const std::string& url) {
    // Rejects "." and "..", any "/", and an embedded NUL, which would cut the path short at the
    // system call.
    if (nome.empty() || nome == "." || nome == ".." || nome.find('/') != std::string::npos ||
        nome.find('\0') != std::string::npos) {
        throw std::runtime_error("O endereço \"" + url +
                                 "\" não indica um nome de arquivo válido para o download.");
    }
}

// The size the server announces, -1 when it gives none.
std::int64_t ConsultaTamanho(const std::string& url) {
    const auto cabecalhos = CabecalhoSemCache();
    auto head = NovaRequisicao(url, cabecalhos, curl::SegundosSemRespostaConsulta);
    curl_easy_setopt(head.get(), CURLOPT_NOBODY, 1L);
    if (const CURLcode r = curl_easy_perform(head.get()); r != CURLE_OK) {
        throw std::runtime_error("Não foi possível consultar o tamanho de \"" + url +
                                 "\": " + curl::Erro(r) + ".");
    }
    // Stays -1 when no Content-Length came. The caller lets that through, and EscreveCorpo then
    // bounds the body.
    curl_off_t tamanho = -1;
    curl_easy_getinfo(head.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &tamanho);
    return tamanho;
}

} // namespace

// Cut to 32 bits, so it wraps about every 49.7 days; the unsigned difference in ReceiveDataEvent
// stays right across a wrap.
std::uint32_t TickMilissegundos() {
    const auto agora = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(agora).count());
}

TCDownload::TCDownload(const IPastaPrograma& pasta, IThreadUI& threadUI, TRelogio relogio)
    : FPasta(pasta), FThreadUI(threadUI), FRelogio(std::move(relogio)) {}

TCDownload::~TCDownload() {
    // The next write or progress callback then aborts the transfer, so the join waits only for the
    // worker to end.
    FCancelar = true;
    if (FTrabalho.joinable()) {
        FTrabalho.join();
    }
}

std::string TCDownload::NomeArquivoDaUrl(const std::string& url) {
    const auto barra = url.rfind('/');
    const auto interrogacao = url.find('?');
    auto i = barra;
    if (interrogacao != std::string::npos && (barra == std::string::npos || interrogacao < barra)) {
        i = interrogacao;
    }
    return i == std::string::npos ? url : url.substr(i + 1);
}

std::filesystem::path TCDownload::PastaDestino() const {
    std::string pasta = FPasta.PastaPrograma().string();
    if (!pasta.empty() && pasta.back() != '/') {
        pasta += '/';
    }
    // Only a name with some non-blank character is appended. Program folder "/p" with "dl" gives
    // "/p/dl", while "  " gives "/p/".
    if (FPastaDownload.find_first_not_of(" \t\r\n") != std::string::npos) {
        pasta += FPastaDownload;
    }
    std::error_code ec;
    std::filesystem::create_directories(pasta, ec);
    if (ec) {
        throw std::runtime_error("Não foi possível criar a pasta \"" + pasta +
                                 "\": " + comum::DescricaoErroSistema(ec.value()) + ".");
    }
    return pasta;
}

void TCDownload::Baixar(const std::string& url) {
    if (FEmAndamento.exchange(true)) {
        throw std::runtime_error("Já há um download em andamento.");
    }
    // Until the worker takes over, a failure here ends the attempt.
    struct Libera {
        std::atomic<bool>& EmAndamento;
        bool Ativo = true;
        ~Libera() {
            if (Ativo) {
                EmAndamento = false;
            }
        }
    } libera{FEmAndamento};
    // The previous worker clears FEmAndamento as its last step but may still be joinable, and
    // assigning to a joinable std::thread ends the program.
    if (FTrabalho.joinable()) {
        FTrabalho.join();
    }
    const std::string nome = NomeArquivoDaUrl(url);
    ConfereNomeArquivo(nome, url);
    const std::filesystem::path pasta = PastaDestino();
    LFileName = (pasta / nome).string();
    FUrl = url;
    FStatusHttp = 0;

    std::int64_t tamanho = -1;
    // The capture by reference holds because Aguarda returns only after the request ends, and it
    // rethrows the request's error here.
    FThreadUI.Aguarda([&] { tamanho = ConsultaTamanho(url); });
    if (tamanho > FTamanhoMaximo) {
        throw std::runtime_error("Não foi possível baixar \"" + url + "\": o servidor anuncia " +
                                 TextoMiB(static_cast<std::uint64_t>(tamanho)) +
                                 ", acima do limite de " +
                                 TextoMiB(static_cast<std::uint64_t>(FTamanhoMaximo)) + ".");
    }
    // Narrowed through unsigned casts, so -1 stays -1 for the start event, and sizes under 2 GiB
    // keep their value.
    const auto tamanhoTotal =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(tamanho)));
    if (FOnIniciaDownload) {
        FOnIniciaDownload(nome, tamanhoTotal);
    }

    // Hidden, unique, and in the same folder, so that keeping it is a rename.
    std::string modelo = (pasta / ("." + nome.substr(0, 200) + ".XXXXXX")).string();
    // The name is at most 208 characters: a dot, 200, and ".XXXXXX". The descriptor is closed on
    // exec, so a program started later does not inherit it.
    const int fd = ::mkostemp(modelo.data(), O_CLOEXEC);
    if (fd < 0) {
        throw std::runtime_error("Não foi possível criar o arquivo do download em \"" +
                                 pasta.string() + "\": " + comum::DescricaoErroSistema(errno) +
                                 ".");
    }
    FDownloadStream.reset(::fdopen(fd, "wb"));
    if (!FDownloadStream) {
        const int erro = errno;
        ::close(fd);
        ::unlink(modelo.c_str());
        throw std::runtime_error("Não foi possível criar o arquivo do download em \"" +
                                 pasta.string() + "\": " + comum::DescricaoErroSistema(erro) + ".");
    }
    FTemporario = modelo;
    FRecebidos = 0;
    FPassouDoLimite = false;
    FErroGravacao = 0;
    FCancelar = false;
    FGlobalStart = FRelogio();
    FTrabalho = std::thread([this] { Transfere(); });
    // From here the worker owns the flag and clears it.
    libera.Ativo = false;
}

void TCDownload::Stop() {
    FCancelar = true;
}

void TCDownload::Transfere() {
    std::string falha;
    long status = 0;
    try {
        const auto cabecalhos = CabecalhoSemCache();
        auto get = NovaRequisicao(FUrl, cabecalhos, curl::SegundosSemDadosDownload);
        curl_easy_setopt(get.get(), CURLOPT_WRITEFUNCTION, EscreveCorpo);
        curl_easy_setopt(get.get(), CURLOPT_WRITEDATA, this);
        curl_easy_setopt(get.get(), CURLOPT_XFERINFOFUNCTION, InfoTransferencia);
        curl_easy_setopt(get.get(), CURLOPT_XFERINFODATA, this);
        curl_easy_setopt(get.get(), CURLOPT_NOPROGRESS, 0L);
        // Refuses an announced size at once; a growing body is counted below.
        curl_easy_setopt(get.get(), CURLOPT_MAXFILESIZE_LARGE,
                         static_cast<curl_off_t>(FTamanhoMaximo));
        const CURLcode r = curl_easy_perform(get.get());
        curl_easy_getinfo(get.get(), CURLINFO_RESPONSE_CODE, &status);
        // The flags are checked first because a callback returning 0 makes libcurl report a plain
        // write error that would hide them. A cancel also gives such an error, which DoEndDownload
        // keeps from being reported.
        if (FPassouDoLimite || r == CURLE_FILESIZE_EXCEEDED) {
            falha = "o arquivo passa do limite de " +
                    TextoMiB(static_cast<std::uint64_t>(FTamanhoMaximo));
        } else if (FErroGravacao != 0) {
            falha = "não foi possível gravá-lo: " + comum::DescricaoErroSistema(FErroGravacao);
        } else if (r != CURLE_OK) {
            falha = curl::Erro(r);
        }
    } catch (const std::exception& e) {
        falha = e.what();
    }
    DoEndDownload(falha, status);
    FEmAndamento = false;
}

std::size_t TCDownload::EscreveCorpo(char* dados, std::size_t tamanho, std::size_t n, void* eu) {
    auto* self = static_cast<TCDownload*>(eu);
    const std::size_t total = tamanho * n;
    if (self->FCancelar) {
        return 0; // ends the transfer
    }
    // With a limit of 512 MiB, 10 bytes below it received and a 16 KiB chunk, the sum passes the
    // limit and the chunk is not written.
    if (self->FRecebidos + static_cast<std::int64_t>(total) > self->FTamanhoMaximo) {
        self->FPassouDoLimite = true;
        return 0;
    }
    if (std::fwrite(dados, 1, total, self->FDownloadStream.get()) != total) {
        // A short fwrite need not set errno; EIO is used then.
        self->FErroGravacao = errno != 0 ? errno : EIO;
        return 0;
    }
    self->FRecebidos += static_cast<std::int64_t>(total);
    self->ReceiveDataEvent(self->FRecebidos);
    return total;
}

int TCDownload::InfoTransferencia(void* eu, std::int64_t, std::int64_t, std::int64_t,
                                  std::int64_t) {
    // Also stops a transfer that receives nothing for a while.
    return static_cast<TCDownload*>(eu)->FCancelar ? 1 : 0;
}

void TCDownload::ReceiveDataEvent(std::int64_t lidos) {
    const std::uint32_t decorrido = FRelogio() - FGlobalStart;
    if (decorrido == 0) {
        return;
    }
    // Bytes per second: 2,048,000 bytes in 1000 ms give 2,048,000, reported as 2000 KiB/s. A zero
    // elapsed time returns above, avoiding division by zero.
    const auto velocidade = static_cast<std::int32_t>(lidos * 1000 / decorrido);
    // The queued call holds only a weak reference, so after the component is destroyed it does
    // nothing.
    std::weak_ptr<char> vivo = FVivo;
    FThreadUI.Enfileira([this, vivo, velocidade, lidos] {
        if (!vivo.expired() && FOnRecebeDados) {
            FOnRecebeDados(velocidade / 1024, lidos);
        }
    });
}

std::string TCDownload::FechaDownload(const std::string& falhaHttp) {
    // Taken out of FDownloadStream so the file is closed once, here, before the rename or unlink
    // below.
    std::FILE* f = FDownloadStream.release();
    errno = 0;
    // Data still buffered may meet a full disk only now.
    const bool gravou = std::fflush(f) == 0;
    const int erro = errno;
    std::fclose(f);
    if (!falhaHttp.empty()) {
        return falhaHttp;
    }
    return gravou ? std::string()
                  : "não foi possível gravá-lo: " + comum::DescricaoErroSistema(erro);
}

void TCDownload::DoEndDownload(const std::string& falhaHttp, long status) {
    std::string falha = FechaDownload(falhaHttp); // closed before anything else happens
    const bool cancelado = FCancelar;
    FStatusHttp = status;
    // A complete body with status 404 gives no failure message but sucesso false, so it gets the
    // end event and its file is deleted.
    bool sucesso = falha.empty() && !cancelado && status == 200;
    std::string arquivo;
    if (sucesso && FMantemTemporario) {
        arquivo = FTemporario;
    } else if (sucesso) {
        std::error_code ec;
        // The temporary file is in the same folder, so the rename replaces any file of that name
        // at once.
        std::filesystem::rename(FTemporario, LFileName, ec);
        if (ec) {
            falha = "não foi possível gravá-lo como \"" + LFileName +
                    "\": " + comum::DescricaoErroSistema(ec.value());
            sucesso = false;
        } else {
            arquivo = LFileName;
        }
    }
    // Failure, cancel, another status or a failed rename all remove the temporary file.
    if (arquivo.empty()) {
        ::unlink(FTemporario.c_str());
    }
    if (!falha.empty() && !cancelado) {
        // No end event for a transfer that failed after it started.
        std::weak_ptr<char> vivo = FVivo;
        const std::string mensagem = "O download de \"" + FUrl + "\" falhou: " + falha + ".";
        FThreadUI.Enfileira([this, vivo, mensagem] {
            if (!vivo.expired() && FOnFalhaDownload) {
                FOnFalhaDownload(mensagem);
            }
        });
        return;
    }
    // The worker waits for the handler, and the destructor joins this worker, so the component
    // still exists while the handler runs.
    FThreadUI.ExecutaEEspera([this, cancelado, sucesso, arquivo] {
        if (FOnTerminarDownload) {
            FOnTerminarDownload(cancelado, sucesso, arquivo);
        }
    });
}

} // namespace atualizacao
