// Small RAII holders for libcurl handles, shared by the version client and
// the download component, and the Portuguese text of its failures.
#pragma once

#include <curl/curl.h>
#include <memory>
#include <string>

namespace atualizacao::curl {

struct LiberaEasy {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct LiberaLista {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using Easy = std::unique_ptr<CURL, LiberaEasy>;
using Lista = std::unique_ptr<curl_slist, LiberaLista>;

// Short requests (the version query, the size query) give up this soon
// without an answer, so a silent server cannot hold the user long.
inline constexpr long SegundosSemRespostaConsulta = 10;
// The body of a download may pause longer before it counts as stalled.
inline constexpr long SegundosSemDadosDownload = 60;

// A handle limited to HTTP and HTTPS (an address from the network must not
// reach local files or other protocols), following redirects. It gives up
// when connecting, or receiving anything, takes longer than
// `segundosSemResposta`.
Easy NovoEasy(const std::string& url, long segundosSemResposta);

// What went wrong, in Portuguese, for a message to the user.
std::string Erro(CURLcode codigo);

} // namespace atualizacao::curl
