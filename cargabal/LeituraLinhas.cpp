/*
 * Turns a load file's raw bytes into numbered, decoded lines, with at most one problem per line.
 * DivideLinhas rejects an empty file and, through PareceBinario, a binary one, which LocalDoByte
 * places. Otherwise it cuts lines at CR LF or a bare LF and passes each line to ExaminaLinha,
 * which decodes it with DeWindows1252 and asks Estranho whether each byte may stand there.
 * RegrasLinhas decides, in both the checks and the cutting, whether Urano's framing passes.
 */
#include "cargabal/LeituraLinhas.hpp"

#include <algorithm>
#include <array>
#include <cstdio>

namespace cargabal {

namespace {

// 0x80..0x9F; the five bytes the code page leaves without a glyph stay the C1
// code points of the same value, as the writer puts them.
constexpr std::array<char16_t, 32> Faixa80 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

std::string Hex(unsigned char byte) {
    char texto[8];
    // Prints two uppercase hex digits, so 9 gives "0x09"; the longest result, "0xFF", fits the
    // buffer with its NUL.
    std::snprintf(texto, sizeof texto, "0x%02X", byte);
    return texto;
}

// A byte no record holds where it stands: control characters other than the
// Urano framing, and the code page's bytes without a glyph.
bool Estranho(unsigned char b, std::size_t coluna, const RegrasLinhas& regras) {
    // Under Urano rules STX, ETX, VT and FF pass in any column, but LF and DLE pass only in column
    // 1.
    if (regras.ControlesUrano) {
        if (b == 0x02 || b == 0x03 || b == 0x0B || b == 0x0C ||
            ((b == 0x0A || b == 0x10) && coluna == 1)) {
            return false;
        }
    }
    if (b < 0x20 || b == 0x7F) {
        return true;
    }
    // A byte in 0x80..0x9F is a fault only when its Faixa80 entry is the byte itself.
    return b >= 0x80 && b <= 0x9F && DeWindows1252(b) == b;
}

std::string MensagemEstranho(unsigned char b) {
    switch (b) {
    // A CR reaches here only when no LF follows it, since CR LF ends the line before the CR is
    // examined.
    case '\r':
        return "CR sem LF: cada linha termina em CR LF";
    case '\t':
        return "tabulação (0x09) dentro do registro";
    default:
        if (b >= 0x80) {
            return "byte " + Hex(b) + " sem caractere em Windows-1252";
        }
        return "caractere de controle " + Hex(b) + " dentro do registro";
    }
}

// NUL never stands in a load file; a file full of control bytes is no text.
bool PareceBinario(std::string_view bytes, const RegrasLinhas& regras, std::size_t& onde) {
    // Control characters are counted only in the first 4096 bytes, but the whole file is searched
    // for NUL.
    const std::size_t amostra = std::min<std::size_t>(bytes.size(), 4096);
    std::size_t controles = 0, primeiro = std::string_view::npos;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b == 0) {
            onde = i;
            return true;
        }
        // Column 2 is passed so that Urano's column-1 kinds count as strange here; CR, LF and high
        // bytes never count.
        if (i < amostra && b != '\r' && b != '\n' && Estranho(b, 2, regras) && b < 0x80) {
            primeiro = primeiro == std::string_view::npos ? i : primeiro;
            ++controles;
        }
    }
    onde = primeiro;
    // A few stray control characters are problems of their lines, not a binary file.
    return controles >= 8 && controles * 10 > amostra;
}

// Line and column of byte `posicao`, counting line ends as DivideLinhas does.
void LocalDoByte(std::string_view bytes, std::size_t posicao, const RegrasLinhas& regras,
                 std::size_t& linha, std::size_t& coluna) {
    linha = 1;
    std::size_t inicio = 0;
    for (std::size_t i = 0; i < posicao; ++i) {
        // Under Urano rules an LF at a line's start is a record kind, not a line end, as in
        // DivideLinhas.
        if (bytes[i] == '\n' && !(regras.ControlesUrano && i == inicio)) {
            ++linha;
            inicio = i + 1;
        }
    }
    coluna = posicao - inicio + 1;
}

// The first fault inside a line's bytes, as a problem.
void ExaminaLinha(std::string_view conteudo, LinhaLida& linha, const RegrasLinhas& regras,
                  const std::string& arquivo, std::vector<Diagnostico>& problemas) {
    linha.Texto.resize(conteudo.size());
    for (std::size_t i = 0; i < conteudo.size(); ++i) {
        const auto b = static_cast<unsigned char>(conteudo[i]);
        linha.Texto[i] = DeWindows1252(b);
        // Only the line's first fault is reported, at a column counted from 1; later bytes are
        // still decoded.
        if (!linha.ComProblema && Estranho(b, i + 1, regras)) {
            linha.ComProblema = true;
            problemas.push_back({arquivo, linha.Numero, i + 1, MensagemEstranho(b)});
        }
    }
}

} // namespace

std::string Diagnostico::Texto() const {
    if (Linha == 0) {
        return Arquivo + ": " + Mensagem;
    }
    return Arquivo + ":" + std::to_string(Linha) + ":" + std::to_string(Coluna) + ": " + Mensagem;
}

char16_t DeWindows1252(unsigned char byte) {
    // Outside 0x80..0x9F every byte maps to the code point of the same number.
    return byte >= 0x80 && byte <= 0x9F ? Faixa80[byte - 0x80] : static_cast<char16_t>(byte);
}

LinhasLidas DivideLinhas(const std::string& arquivo, std::string_view bytes,
                         const RegrasLinhas& regras) {
    LinhasLidas r;
    if (bytes.empty()) {
        r.Ilegivel = true;
        r.Problemas.push_back({arquivo, 1, 1, "arquivo vazio"});
        return r;
    }
    std::size_t onde = 0;
    if (PareceBinario(bytes, regras, onde)) {
        r.Ilegivel = true;
        std::size_t linha = 0, coluna = 0;
        LocalDoByte(bytes, onde, regras, linha, coluna);
        const auto b = static_cast<unsigned char>(bytes[onde]);
        r.Problemas.push_back({arquivo, linha, coluna,
                               "arquivo binário, não é um arquivo de carga (byte " + Hex(b) + ")"});
        return r;
    }
    std::size_t inicio = 0;
    while (inicio < bytes.size()) {
        LinhaLida linha;
        linha.Numero = r.Linhas.size() + 1;
        std::size_t fim = inicio, proximo = bytes.size();
        bool semCr = false;
        for (; fim < bytes.size(); ++fim) {
            // CR LF is checked first; a CR with no LF after it stays inside the line, where
            // ExaminaLinha reports it, as with "AB\r" at the end of a file.
            if (bytes[fim] == '\r' && fim + 1 < bytes.size() && bytes[fim + 1] == '\n') {
                proximo = fim + 2;
                break;
            }
            if (bytes[fim] == '\n' && !(regras.ControlesUrano && fim == inicio)) {
                proximo = fim + 1;
                semCr = true;
                break;
            }
        }
        ExaminaLinha(bytes.substr(inicio, fim - inicio), linha, regras, arquivo, r.Problemas);
        // A missing terminator is reported only when the line has no earlier fault, at the column
        // just past its last byte: "AB" at the end of the file gives column 3.
        if (!linha.ComProblema && (semCr || fim == bytes.size())) {
            linha.ComProblema = true;
            r.Problemas.push_back({arquivo, linha.Numero, fim - inicio + 1,
                                   semCr ? "LF sem CR: cada linha termina em CR LF"
                                         : "a última linha não termina em CR LF (arquivo "
                                           "truncado?)"});
        }
        r.Linhas.push_back(std::move(linha));
        // After the last CR LF proximo equals the file size, so no extra empty line is produced.
        inicio = proximo;
    }
    return r;
}

} // namespace cargabal
