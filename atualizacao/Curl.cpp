/*
 * Builds libcurl easy handles with a shared set of limits, and turns libcurl result codes into
 * Portuguese messages. NovoEasy sets the URL, limits both the first request and any redirect to
 * http and https, follows up to 10 redirects and derives both timeouts from one number. Callers
 * add their own options before curl_easy_perform. Erro maps the codes a user is likely to meet to
 * a sentence, and any other code to its number.
 */
#include "atualizacao/Curl.hpp"

#include <stdexcept>

namespace atualizacao::curl {

Easy NovoEasy(const std::string& url, long segundosSemResposta) {
    // curl_easy_init gives null on failure; otherwise Easy owns the handle and cleans it up on
    // every way out, including the throw below.
    Easy e(curl_easy_init());
    if (!e) {
        throw std::runtime_error("Não foi possível iniciar o cliente HTTP.");
    }
    // libcurl keeps its own copy of option strings, so the caller's url may go away after this
    // call.
    curl_easy_setopt(e.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(e.get(), CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirect targets are checked against this list, not the one above, so both must be set.
    curl_easy_setopt(e.get(), CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e.get(), CURLOPT_FOLLOWLOCATION, 1L);
    // An 11th redirect ends the transfer with CURLE_TOO_MANY_REDIRECTS, which Erro reports as too
    // many redirects.
    curl_easy_setopt(e.get(), CURLOPT_MAXREDIRS, 10L);
    // Keeps libcurl from using signals for its timeouts, which matters when handles run outside
    // the main thread.
    curl_easy_setopt(e.get(), CURLOPT_NOSIGNAL, 1L);
    // Less than a byte a second over that time ends the request; this also
    // covers a server that accepts the connection and never answers.
    curl_easy_setopt(e.get(), CURLOPT_CONNECTTIMEOUT, segundosSemResposta);
    // With 10 s, a transfer that stays under 1 byte per second for 10 s in a row ends with
    // CURLE_OPERATION_TIMEDOUT, shown as "tempo esgotado sem resposta".
    curl_easy_setopt(e.get(), CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(e.get(), CURLOPT_LOW_SPEED_TIME, segundosSemResposta);
    return e;
}

std::string Erro(CURLcode codigo) {
    switch (codigo) {
    case CURLE_OPERATION_TIMEDOUT:
        return "tempo esgotado sem resposta";
    case CURLE_COULDNT_CONNECT:
        return "a conexão com o servidor foi recusada ou o servidor está inacessível";
    case CURLE_COULDNT_RESOLVE_HOST:
        return "o nome do servidor não foi encontrado";
    case CURLE_COULDNT_RESOLVE_PROXY:
        return "o nome do proxy não foi encontrado";
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
        return "a transferência foi interrompida antes do fim";
    case CURLE_SEND_ERROR:
        return "a conexão caiu durante o envio do pedido";
    case CURLE_GOT_NOTHING:
        return "o servidor fechou a conexão sem responder";
    // Every TLS setup failure shares one message; a failed certificate check has its own.
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_USE_SSL_FAILED:
        return "falha na conexão segura (TLS) com o servidor";
    case CURLE_PEER_FAILED_VERIFICATION:
        return "o certificado do servidor não pôde ser verificado (TLS)";
    case CURLE_UNSUPPORTED_PROTOCOL:
        return "o endereço não usa http nem https";
    case CURLE_URL_MALFORMAT:
        return "o endereço é inválido";
    case CURLE_TOO_MANY_REDIRECTS:
        return "o servidor redirecionou o pedido vezes demais";
    case CURLE_FILESIZE_EXCEEDED:
        return "o arquivo passa do tamanho máximo permitido";
    case CURLE_WRITE_ERROR:
        return "não foi possível gravar o que foi recebido";
    case CURLE_ABORTED_BY_CALLBACK:
        return "a transferência foi cancelada";
    case CURLE_OUT_OF_MEMORY:
        return "falta memória";
    case CURLE_BAD_CONTENT_ENCODING:
        return "o servidor enviou dados com uma codificação inválida";
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
        return "o servidor deu uma resposta inválida";
    default:
        // Codes not listed show as their numeric value, so the user can still quote the exact
        // failure.
        return "falha do cliente HTTP (código " + std::to_string(static_cast<int>(codigo)) + ")";
    }
}

} // namespace atualizacao::curl
