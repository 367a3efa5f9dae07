/*
 * Reads the version service address from INI files and queries that service over HTTP with
 * libcurl, turning a JSON body into a TPrograma. LeServidorAtualizacao takes the first file that
 * has a non-blank value. ConsultarVersaoDetalhada builds the URL with UrlDaConsulta, gathers the
 * body through AcrescentaCorpo and states in Falha each way the query can fail. ConsultarVersao
 * keeps only the record.
 */
#include "atualizacao/ConsultaVersao.hpp"

#include "atualizacao/Curl.hpp"

// Debian builds SimpleIni with its ICU converter.
#define SI_CONVERT_ICU
#include <SimpleIni.h>

namespace atualizacao {

namespace {

// libcurl write callback: appends each chunk to the std::string given as WRITEDATA. Returning the
// full byte count tells libcurl the chunk was taken; any other value would abort the transfer.
std::size_t AcrescentaCorpo(char* dados, std::size_t tamanho, std::size_t n, void* destino) {
    static_cast<std::string*>(destino)->append(dados, tamanho * n);
    return tamanho * n;
}

std::string UrlDaConsulta(CURL* c, std::string servidor, const std::string& projeto) {
    while (!servidor.empty() && servidor.back() == '/') {
        servidor.pop_back();
    }
    std::string url = servidor + "/getversao";
    // A name of blanks only is not sent as the parameter.
    if (projeto.find_first_not_of(" \t\r\n") != std::string::npos) {
        // Percent-encodes the name, so a space becomes %20. If encoding returns nullptr, the URL
        // is sent without the parameter.
        char* codificado = curl_easy_escape(c, projeto.data(), static_cast<int>(projeto.size()));
        if (codificado != nullptr) {
            url += "?projeto=";
            url += codificado;
            curl_free(codificado);
        }
    }
    return url;
}

} // namespace

std::string LeServidorAtualizacao(const std::vector<std::filesystem::path>& arquivosIni) {
    for (const auto& arquivo : arquivosIni) {
        // A fresh parser per file, so values read from an earlier file never carry over.
        CSimpleIniA ini(false, false, false);
        // A missing or unreadable file is passed over.
        if (ini.LoadFile(arquivo.c_str()) < 0) {
            continue;
        }
        const char* valor = ini.GetValue("atualizacao", "servidor", nullptr);
        const std::string servidor = valor != nullptr ? valor : "";
        // A blank value counts as none, so the next file or the default applies.
        const auto inicio = servidor.find_first_not_of(" \t");
        if (inicio != std::string::npos) {
            return servidor.substr(inicio, servidor.find_last_not_of(" \t") - inicio + 1);
        }
    }
    return ServidorAtualizacaoPadrao;
}

std::string LeServidorAtualizacao(const std::filesystem::path& pastaPrograma) {
    return LeServidorAtualizacao(std::vector{pastaPrograma / "arquivo.ini"});
}

std::unique_ptr<TPrograma> ConsultarVersao(const std::string& projeto,
                                           const std::string& servidor) {
    return ConsultarVersaoDetalhada(projeto, servidor).Programa;
}

TRespostaVersao ConsultarVersaoDetalhada(const std::string& projeto, const std::string& servidor) {
    TRespostaVersao r;
    // Returns before any handle or network call, with both Programa and Falha left empty.
    if (projeto.empty()) {
        return r;
    }
    try {
        // The handle starts with an empty URL because escaping the project name needs the handle;
        // the real URL is set just below.
        auto c = curl::NovoEasy("", curl::SegundosSemRespostaConsulta);
        const std::string url = UrlDaConsulta(c.get(), servidor, projeto);
        std::string corpo;
        curl_easy_setopt(c.get(), CURLOPT_URL, url.c_str());
        // The service expects basic authentication with fixed credentials on every query.
        curl_easy_setopt(c.get(), CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
        curl_easy_setopt(c.get(), CURLOPT_USERNAME, "vandrel");
        curl_easy_setopt(c.get(), CURLOPT_PASSWORD, "qetprun");
        curl_easy_setopt(c.get(), CURLOPT_WRITEFUNCTION, AcrescentaCorpo);
        curl_easy_setopt(c.get(), CURLOPT_WRITEDATA, &corpo);
        if (const CURLcode e = curl_easy_perform(c.get()); e != CURLE_OK) {
            r.Falha = "não respondeu (" + curl::Erro(e) + ")";
            return r;
        }
        long status = 0;
        // Redirects are followed, so this is the code of the last response.
        curl_easy_getinfo(c.get(), CURLINFO_RESPONSE_CODE, &status);
        if (status != 200) {
            r.Falha = "respondeu " + std::to_string(status);
            return r;
        }
        if (corpo.empty()) {
            r.Falha = "respondeu sem conteúdo";
            return r;
        }
        // The record exists before parsing so that, if SetAsJson throws, the part already filled
        // is returned and the catch leaves Falha empty.
        r.Programa = std::make_unique<TPrograma>();
        r.Programa->SetAsJson(corpo);
    } catch (const std::exception& e) {
        // The caller only learns whether there is an answer, and why not.
        if (!r.Programa) {
            // Covers a handle that could not be created, among other exceptions.
            r.Falha = std::string("não respondeu (") + e.what() + ")";
        }
    } catch (...) {
    }
    return r;
}

} // namespace atualizacao
