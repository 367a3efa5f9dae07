#include "cargabal/ArquivoCarga.hpp"

#include "cargabal/LeituraLinhas.hpp"

#include <algorithm>
#include <array>
#include <memory>
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/utf16.h>

namespace cargabal {

namespace {

struct FechaConversor {
    void operator()(UConverter* c) const { ucnv_close(c); }
};

// Code points that Windows-1252 leaves without a glyph but keeps as bytes.
bool C1SemGlifo(UChar32 c) {
    return c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D;
}

// Every character the code page cannot take becomes one "?". ICU's own
// substitute callback would silently skip default-ignorable characters
// (zero-width joiner, U+FEFF, ...); we want them counted and visible.
void Substitui(const void*, UConverterFromUnicodeArgs* args, const UChar*, int32_t,
               UChar32 codePoint, UConverterCallbackReason motivo, UErrorCode* erro) {
    if (motivo > UCNV_IRREGULAR) {
        return; // reset, close, clone: nothing to write
    }
    *erro = U_ZERO_ERROR;
    if (motivo == UCNV_UNASSIGNED && C1SemGlifo(codePoint)) {
        const char byte = static_cast<char>(codePoint);
        ucnv_cbFromUWriteBytes(args, &byte, 1, 0, erro);
        return;
    }
    ucnv_cbFromUWriteBytes(args, "?", 1, 0, erro);
}

} // namespace

namespace {

std::string ConverteComIcu(std::u16string_view texto) {
    UErrorCode erro = U_ZERO_ERROR;
    std::unique_ptr<UConverter, FechaConversor> conversor(ucnv_open("windows-1252", &erro));
    if (U_FAILURE(erro)) {
        throw std::runtime_error(std::string("conversor windows-1252 indisponível: ") +
                                 u_errorName(erro));
    }
    ucnv_setFallback(conversor.get(), false);
    ucnv_setFromUCallBack(conversor.get(), Substitui, nullptr, nullptr, nullptr, &erro);
    // A single-byte code page never yields more bytes than UTF-16 units.
    std::string bytes(texto.size() + 1, '\0');
    const int32_t tamanho =
        ucnv_fromUChars(conversor.get(), bytes.data(), static_cast<int32_t>(bytes.size()),
                        texto.data(), static_cast<int32_t>(texto.size()), &erro);
    if (U_FAILURE(erro)) {
        throw std::runtime_error(std::string("falha na conversão para windows-1252: ") +
                                 u_errorName(erro));
    }
    bytes.resize(static_cast<std::size_t>(tamanho));
    return bytes;
}

// ICU's answer for every code point of the basic plane, asked once: converting
// a large load through ICU character by character is many times slower.
class Tabela1252 {
public:
    Tabela1252() {
        std::u16string todos;
        todos.reserve(0x10000);
        for (char32_t c = 0; c < 0x10000; ++c) {
            if (!U16_IS_SURROGATE(c)) {
                todos.push_back(static_cast<char16_t>(c));
            }
        }
        const std::string bytes = ConverteComIcu(todos);
        if (bytes.size() != todos.size()) {
            throw std::runtime_error("conversor windows-1252 inesperado");
        }
        for (std::size_t i = 0; i < todos.size(); ++i) {
            FBytes[todos[i]] = bytes[i];
        }
    }
    char operator[](char16_t c) const { return FBytes[c]; }

private:
    std::array<char, 0x10000> FBytes{};
};

} // namespace

namespace {

const Tabela1252& Tabela() {
    static const Tabela1252 tabela;
    return tabela;
}

// Writes the bytes of `texto` at `destino` and returns the end.
char* Escreve1252(char* destino, std::u16string_view texto, const Tabela1252& tabela) {
    for (std::size_t i = 0; i < texto.size(); ++i) {
        const char16_t c = texto[i];
        if (U16_IS_SURROGATE(c)) {
            // No character beyond the basic plane is in the code page; a pair
            // is one character and so one "?".
            if (U16_IS_LEAD(c) && i + 1 < texto.size() && U16_IS_TRAIL(texto[i + 1])) {
                ++i;
            }
            *destino++ = '?';
        } else {
            *destino++ = tabela[c];
        }
    }
    return destino;
}

} // namespace

std::string LinhasWindows1252(const std::vector<std::u16string>& linhas) {
    std::size_t total = 0;
    for (const auto& l : linhas) {
        total += l.size() + 2;
    }
    std::string bytes(total, '\0');
    const Tabela1252& tabela = Tabela();
    char* fim = bytes.data();
    for (const auto& l : linhas) {
        fim = Escreve1252(fim, l, tabela);
        *fim++ = '\r';
        *fim++ = '\n';
    }
    bytes.resize(static_cast<std::size_t>(fim - bytes.data()));
    return bytes;
}

namespace {

constexpr std::size_t BlocoAscii = 16;

// Sixteen units narrowed to their bytes when all lie in [minimo, minimo +
// largura); false, and nothing written, otherwise. Plain loops over a fixed
// count, which the compiler turns into a few vector instructions (inlined,
// they would be unrolled into scalar code first).
[[gnu::noinline]] bool CopiaBlocoAscii(const char16_t* de, char* para, char16_t minimo,
                                       char16_t largura) {
    unsigned fora = 0; // not a bool: that keeps the loop scalar
    for (std::size_t k = 0; k < BlocoAscii; ++k) {
        fora |= static_cast<char16_t>(de[k] - minimo) >= largura ? 1u : 0u;
    }
    if (fora != 0) {
        return false;
    }
    for (std::size_t k = 0; k < BlocoAscii; ++k) {
        para[k] = static_cast<char>(de[k]);
    }
    return true;
}

// ASCII, nearly every text, is its own byte: whole blocks of units in
// [minimo, limite) are copied at once; returns how many units were copied.
std::size_t CopiaFaixaAscii(char* destino, std::u16string_view texto, std::size_t quantos,
                            char16_t minimo, char16_t limite) {
    const auto largura = static_cast<char16_t>(limite - minimo);
    std::size_t i = 0;
    while (i + BlocoAscii <= quantos &&
           CopiaBlocoAscii(texto.data() + i, destino + i, minimo, largura)) {
        i += BlocoAscii;
    }
    return i;
}

} // namespace

void AcrescentaWindows1252(std::string& bytes, std::u16string_view texto) {
    const std::size_t antes = bytes.size();
    bytes.resize(antes + texto.size());
    char* destino = bytes.data() + antes;
    // Most fields (numbers, codes) are shorter than a block.
    std::size_t i =
        texto.size() >= BlocoAscii ? CopiaFaixaAscii(destino, texto, texto.size(), 0, 0x80) : 0;
    while (i < texto.size() && texto[i] < 0x80) {
        destino[i] = static_cast<char>(texto[i]);
        ++i;
    }
    if (i == texto.size()) {
        return;
    }
    char* fim = Escreve1252(destino + i, texto.substr(i), Tabela());
    bytes.resize(static_cast<std::size_t>(fim - bytes.data()));
}

namespace {

// The code page rule for one unit outside printable ASCII.
char NaPaginaOuTroca(char16_t c, const Tabela1252& tabela, TrocasPagina& trocas) {
    if (Controle(c)) {
        ++trocas.Controles;
        return ' ';
    }
    if (!NaPagina(c)) {
        ++trocas.Caracteres;
        return '?';
    }
    return tabela[c];
}

} // namespace

void AcrescentaNaPagina(std::string& bytes, std::u16string_view texto, std::size_t quantos,
                        TrocasPagina& trocas) {
    const Tabela1252& tabela = Tabela();
    quantos = std::min(quantos, texto.size());
    const std::size_t antes = bytes.size();
    bytes.resize(antes + quantos);
    char* destino = bytes.data() + antes;
    for (std::size_t i = 0; i < quantos;) {
        i += CopiaFaixaAscii(destino + i, texto.substr(i), quantos - i, 0x20, 0x7F);
        // Up to the next block boundary one unit at a time, then blocks again.
        for (const std::size_t fim = std::min(quantos, i + BlocoAscii); i < fim; ++i) {
            const char16_t c = texto[i];
            destino[i] =
                c >= 0x20 && c < 0x7F ? static_cast<char>(c) : NaPaginaOuTroca(c, tabela, trocas);
        }
    }
    // What the cut leaves out still counts.
    for (std::size_t i = quantos; i < texto.size(); ++i) {
        const char16_t c = texto[i];
        if (c < 0x20 || c >= 0x7F) {
            NaPaginaOuTroca(c, tabela, trocas);
        }
    }
}

char ByteForaDoAscii(char16_t c) {
    return U16_IS_SURROGATE(c) ? '?' : Tabela()[c];
}

std::u16string TextoWindows1252(std::string_view bytes) {
    // Only 0x80–0x9F stand for other characters than their own number: every
    // byte is widened in a loop the compiler turns into vector instructions,
    // and those few are put right afterwards.
    std::u16string texto(bytes.size(), u'\0');
    const auto* de = reinterpret_cast<const unsigned char*>(bytes.data());
    char16_t* para = texto.data();
    unsigned outros = 0; // counted, not flagged: a bool keeps the loop scalar
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        para[i] = de[i];
        outros += static_cast<unsigned char>(de[i] - 0x80) < 0x20 ? 1u : 0u;
    }
    for (std::size_t i = 0; outros > 0 && i < bytes.size(); ++i) {
        if (de[i] >= 0x80 && de[i] <= 0x9F) {
            para[i] = DeWindows1252(de[i]);
            --outros;
        }
    }
    return texto;
}

} // namespace cargabal
