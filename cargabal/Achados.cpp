/*
 * Turns findings into the text the user sees. Each finding type's key, singular and plural wording
 * comes from one table indexed by the enumeration's ordinal. Conta tallies findings per type into
 * ContagemAchados. ResumoAchados builds its one-line summary from those counts, while
 * DescreveAchado and ListaGraves word single findings, ListaGraves only those Grave accepts.
 */
#include "cargabal/Achados.hpp"

#include "cargabal/Formatacao.hpp"

#include <algorithm>

namespace cargabal {

namespace {

struct NomesAchado {
    std::string_view Chave;
    std::string_view Singular;
    std::string_view Plural;
};

// Rows follow TipoAchado's ordinal order, because Nomes and ResumoAchados index by ordinal.
// Reordering the enumeration without this table would give wrong names.
constexpr std::array<NomesAchado, kTiposAchado> kNomes = {{
    {"numero-cortado", "número cortado", "números cortados"},
    {"texto-cortado", "texto cortado", "textos cortados"},
    {"caractere-trocado", "caractere trocado", "caracteres trocados"},
    {"controle-trocado", "caractere de controle trocado", "caracteres de controle trocados"},
    {"codigo-repetido", "código repetido", "códigos repetidos"},
    {"preco-nao-positivo", "preço não positivo", "preços não positivos"},
}};

const NomesAchado& Nomes(TipoAchado tipo) {
    return kNomes[static_cast<std::size_t>(tipo)];
}

// CodigoRepetido and PrecoNaoPositivo have their own wording. Every other type quotes the record's
// value beside what the file holds.
std::string Explicacao(const Achado& a) {
    const std::string valor = Utf8(a.Valor);
    const std::string gravado = Utf8(a.Gravado);
    switch (a.Tipo) {
    case TipoAchado::CodigoRepetido:
        return "código repetido na carga";
    case TipoAchado::PrecoNaoPositivo:
        return a.Campo + " " + valor + " não é positivo";
    default:
        return a.Campo + " \"" + valor + "\" gravado como \"" + gravado + "\"";
    }
}

} // namespace

std::string_view NomeAchado(TipoAchado tipo) {
    return Nomes(tipo).Chave;
}

// Sums only the counts of types that Grave accepts.
std::size_t ContagemAchados::Graves() const {
    std::size_t n = 0;
    for (std::size_t i = 0; i < kTiposAchado; ++i) {
        if (Grave(static_cast<TipoAchado>(i))) {
            n += PorTipo[i];
        }
    }
    return n;
}

bool ContagemAchados::AlemDeTextosCortados() const {
    for (std::size_t i = 0; i < kTiposAchado; ++i) {
        if (static_cast<TipoAchado>(i) != TipoAchado::TextoCortado && PorTipo[i] > 0) {
            return true;
        }
    }
    return false;
}

ContagemAchados Conta(const std::vector<Achado>& achados) {
    ContagemAchados c;
    for (const Achado& a : achados) {
        ++c.PorTipo[static_cast<std::size_t>(a.Tipo)];
    }
    return c;
}

std::string DescreveAchado(const Achado& a) {
    return "produto " + std::to_string(a.Codigo) + ": " + Explicacao(a) + " (" + a.Arquivo +
           ", linha " + std::to_string(a.Linha) + ")";
}

std::string ResumoAchados(const ContagemAchados& contagem) {
    std::string partes;
    for (std::size_t i = 0; i < kTiposAchado; ++i) {
        const std::size_t n = contagem.PorTipo[i];
        if (n == 0) {
            continue;
        }
        const NomesAchado& nomes = kNomes[i];
        if (!partes.empty()) {
            partes += ", ";
        }
        partes += std::to_string(n) + " ";
        // Counts of 1 for the first type and 2 for the third give "1 número cortado, 2 caracteres
        // trocados".
        partes += n == 1 ? nomes.Singular : nomes.Plural;
    }
    if (partes.empty()) {
        return {};
    }
    return "Carga com diferenças do cadastro: " + partes;
}

std::string ListaGraves(const std::vector<Achado>& achados, std::size_t maximo) {
    std::string texto;
    std::size_t graves = 0;
    for (const Achado& a : achados) {
        if (!Grave(a.Tipo)) {
            continue;
        }
        // The count keeps rising past maximo, so with maximo 3 and five grave findings, three
        // lines are listed and then "e mais 2".
        if (graves++ < maximo) {
            texto += DescreveAchado(a) + "\n";
        }
    }
    if (graves > maximo) {
        texto += "e mais " + std::to_string(graves - maximo) + "\n";
    }
    if (!texto.empty()) {
        // Every line added ends in "\n", so this drops only the final newline.
        texto.pop_back();
    }
    return texto;
}

} // namespace cargabal
