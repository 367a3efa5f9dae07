/*
 * Turns one load line back into the members of an item, field by field, following a Registro's
 * table of fields, and compares a line with what LinhaDoRegistro writes for that item. LeRegistro
 * walks the fields from left to right and hands each one to LeCampo. LeCampo checks constants,
 * sends member fields to the code, text or number readers, and lets a computed field's Decodifica
 * consume a width of its own. Concilia keeps a Rastro shared by all lines of one product, so that
 * a member held by several fields ends with one value. ConfereRegistro finds the first differing
 * column and maps it back to a field through InicioDosCampos. The decodifica functions return the
 * number of characters they consumed, or -1 when the text is not theirs.
 */
#include "cargabal/LeituraCampos.hpp"

#include "cargabal/Formatacao.hpp"
#include "cargabal/Urano.hpp"

#include <cstdio>
#include <limits>

namespace cargabal {

namespace {

bool Digito(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// The text for a message: control characters as \xNN, the rest as it is.
std::string Mostra(std::u16string_view texto) {
    // Control characters (below 0x20, and 0x7F) become a four-character escape, so a tab shows as
    // \x09 and the message stays on one line. Every other UTF-16 unit is kept as it is. The whole
    // text is then quoted.
    std::u16string visivel;
    for (const char16_t c : texto) {
        if (c < 0x20 || c == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned>(c));
            visivel += Utf16(escape);
        } else {
            visivel += c;
        }
    }
    return "\"" + Utf8(visivel) + "\"";
}

struct Falha {
    // The offset from the field's first character. LeRegistro adds it to the field's position to
    // report a column counted from 1.
    std::size_t Deslocamento = 0; // within the field
    std::string Mensagem;
};

// The part of a field's text without its fill.
std::u16string_view SemPreenchimento(std::u16string_view texto, const Campo& c) {
    // A right-aligned field pads on the left, so leading fill is dropped; any other alignment
    // drops trailing fill. A field made only of fill yields an empty view. For example, with fill
    // '0' and right alignment, "000120" gives "120".
    if (c.Alinhamento == AlinhamentoCampo::Direita) {
        const auto inicio = texto.find_first_not_of(c.Preenchimento);
        return inicio == std::u16string_view::npos ? std::u16string_view{} : texto.substr(inicio);
    }
    const auto fim = texto.find_last_not_of(c.Preenchimento);
    return fim == std::u16string_view::npos ? std::u16string_view{} : texto.substr(0, fim + 1);
}

// The first character of a numeric field that no number written there holds.
std::size_t PrimeiroNaoNumerico(std::u16string_view texto, const Campo& c) {
    // Digits, '-' and the fill character are all accepted, because any of them may appear in a
    // number that was written and padded. When every character is one of these, the function
    // returns 0, so the problem is reported at the field's start.
    for (std::size_t i = 0; i < texto.size(); ++i) {
        if (!Digito(texto[i]) && texto[i] != u'-' && texto[i] != c.Preenchimento) {
            return i;
        }
    }
    return 0;
}

bool CabeNoMembro(std::int64_t v, const Membro& m) {
    // Bounds are checked per member type. Booleans accept only 0 or 1. An enumeration accepts an
    // index inside its table of names. Any other type accepts every value.
    switch (m.Tipo) {
    case TipoMembro::Inteiro16:
        return v >= std::numeric_limits<std::int16_t>::min() &&
               v <= std::numeric_limits<std::int16_t>::max();
    case TipoMembro::Inteiro32:
        return v >= std::numeric_limits<std::int32_t>::min() &&
               v <= std::numeric_limits<std::int32_t>::max();
    case TipoMembro::Booleano:
        return v == 0 || v == 1;
    case TipoMembro::Enumeracao:
        return v >= 0 && static_cast<std::size_t>(v) < m.Nomes.size();
    default:
        return true;
    }
}

// Ten-thousandths from the digits of a field with `decimais` places.
std::optional<Currency> MoedaDoInteiro(std::int64_t n, int decimais) {
    // The field's digits are brought to four decimal places. With fewer places the value is scaled
    // up; for example, 1234 with 2 decimals gives escala 100 and 123400, which is 12.34. With more
    // places, extra digits are dropped by integer division. The overflow check rejects values
    // whose scaled form would not fit in int64.
    std::int64_t escala = 1;
    for (int d = decimais; d < 4; ++d) {
        escala *= 10;
    }
    for (int d = 4; d < decimais; ++d) {
        n /= 10;
    }
    if (n > std::numeric_limits<std::int64_t>::max() / escala ||
        n < std::numeric_limits<std::int64_t>::min() / escala) {
        return std::nullopt;
    }
    return Currency{n * escala};
}

std::optional<Falha> LeCodigo(std::u16string_view texto, const Campo& c, TZADeCargaBalItem& item) {
    std::string validos;
    // Each allowed code is padded to the field's width with the field's fill before comparison. On
    // a match, the code's index in Codigos becomes the member's integer. Otherwise the distinct
    // written forms are collected in table order for the message.
    for (std::size_t i = 0; i < c.Codigos.size(); ++i) {
        const std::u16string escrito = CompletaEsquerda(c.Codigos[i], c.Largura, c.Preenchimento);
        if (escrito == texto) {
            GravaInteiro(*c.DoMembro, item, static_cast<std::int64_t>(i));
            return std::nullopt;
        }
        if (validos.find(Mostra(escrito)) == std::string::npos) {
            validos += (validos.empty() ? "" : ", ") + Mostra(escrito);
        }
    }
    return Falha{0, "código " + Mostra(texto) + " desconhecido em " + std::string(c.Nome) +
                        " (esperado " + validos + ")"};
}

std::optional<Falha> LeNumero(std::u16string_view texto, const Campo& c, TZADeCargaBalItem& item) {
    const Membro& m = *c.DoMembro;
    // Fill and sign are handled by InteiroDoTexto; any other character makes the field a problem
    // at the first offending column.
    const auto n = InteiroDoTexto(texto, c);
    if (!n) {
        return Falha{PrimeiroNaoNumerico(texto, c),
                     std::string(c.Nome) + " deveria ter só dígitos: " + Mostra(texto)};
    }
    if (c.Formato == FormatoCampo::Valor) {
        // A real member divides the digits by ten once per decimal place; for example, "1234" with
        // 2 decimals stores 12.34. A currency member goes through MoedaDoInteiro. A value that
        // overflows, or a member of another type, falls through to the "fora do que" problem.
        if (m.Tipo == TipoMembro::Real) {
            double v = static_cast<double>(*n);
            for (int d = 0; d < c.Decimais; ++d) {
                v /= 10;
            }
            GravaReal(m, item, v);
            return std::nullopt;
        }
        if (const auto moeda = MoedaDoInteiro(*n, c.Decimais);
            moeda && m.Tipo == TipoMembro::Moeda) {
            GravaMoeda(m, item, *moeda);
            return std::nullopt;
        }
    } else if (m.Tipo != TipoMembro::Moeda && m.Tipo != TipoMembro::Real &&
               m.Tipo != TipoMembro::Texto && CabeNoMembro(*n, m)) {
        GravaInteiro(m, item, *n);
        return std::nullopt;
    }
    return Falha{0, "valor " + Mostra(texto) + " fora do que " + std::string(m.Nome) + " guarda"};
}

std::optional<Falha> LeMembro(std::u16string_view texto, const Campo& c, TZADeCargaBalItem& item,
                              bool comPreenchimento) {
    // A field with a code table is read by table lookup, even when its format is numeric or text.
    if (!c.Codigos.empty()) {
        return LeCodigo(texto, c, item);
    }
    if (c.Formato == FormatoCampo::Texto && c.DoMembro->Tipo == TipoMembro::Texto) {
        GravaTexto(*c.DoMembro, item,
                   std::u16string(comPreenchimento ? texto : SemPreenchimento(texto, c)));
        return std::nullopt;
    }
    return LeNumero(texto, c, item);
}

std::u16string TextoConstante(const Campo& c) {
    // A constant field with no text of its own is expected to hold its width in fill characters.
    return c.Constante.empty()
               ? std::u16string(static_cast<std::size_t>(c.Largura), c.Preenchimento)
               : std::u16string(c.Constante);
}

// The field at `pos` of `linha`: its length, or a problem.
std::optional<Falha> LeCampo(std::u16string_view linha, std::size_t pos, const Campo& c,
                             const Contexto& contexto, TZADeCargaBalItem& item,
                             bool comPreenchimento, std::size_t& largura) {
    // pos may lie past the end of the line after earlier fields overran it; clamping keeps substr
    // from throwing and leaves an empty rest.
    const std::u16string_view resto = linha.substr(std::min(pos, linha.size()));
    largura = static_cast<std::size_t>(c.Largura);
    // A computed field with a decoder sets its own width from what the decoder consumed. A
    // negative return is reported with the field's nominal width of text.
    if (c.Origem == OrigemCampo::Calculado && c.Decodifica != nullptr) {
        const int n = c.Decodifica(resto, c, contexto, item);
        if (n < 0) {
            return Falha{0, std::string(c.Nome) + " ilegível: " +
                                Mostra(resto.substr(0, static_cast<std::size_t>(c.Largura)))};
        }
        largura = static_cast<std::size_t>(n);
        return std::nullopt;
    }
    // Every field without a decoder has a fixed width. A line that ends early is reported at the
    // line's end, by using the rest's length as the offset.
    if (resto.size() < largura) {
        return Falha{resto.size(), "a linha acaba antes do campo " + std::string(c.Nome)};
    }
    const std::u16string_view texto = resto.substr(0, largura);
    switch (c.Origem) {
    case OrigemCampo::Constante: {
        const std::u16string esperado = TextoConstante(c);
        if (texto != esperado) {
            return Falha{0, "esperado " + Mostra(esperado) + " (" + std::string(c.Nome) +
                                "), encontrado " + Mostra(texto)};
        }
        return std::nullopt;
    }
    case OrigemCampo::Membro:
        return LeMembro(texto, c, item, comPreenchimento);
    // A computed field without a decoder is skipped by its width and not checked here;
    // ConfereRegistro compares it when the line is rewritten.
    case OrigemCampo::Calculado:
        break;
    }
    return std::nullopt;
}

// A member read again: the earlier value stays when it writes this field's
// text too; the new one replaces it when it writes the earlier field's text
// (the earlier field had cut it); otherwise the two fields disagree.
std::optional<Falha> Concilia(const Campo& c, std::u16string_view texto,
                              const TZADeCargaBalItem& antes, TZADeCargaBalItem& item,
                              Rastro& rastro) {
    // rastro maps each member to the first field and text it was read from, for the whole product.
    // The first reading of a member only records it.
    const Membro& m = *c.DoMembro;
    const auto lido = rastro.find(&m);
    if (lido == rastro.end()) {
        rastro[&m] = {&c, std::u16string(texto)};
        return std::nullopt;
    }
    // antes holds the member's value from before this field was read. If this field writes the
    // same text from that earlier value, the earlier value is restored in item. This covers the
    // case where this field cut the code to fewer characters.
    if (TextoDoCampo(c, antes) == texto) {
        CopiaMembro(m, antes, item);
        return std::nullopt;
    }
    // If the earlier field writes its recorded text from the new value, the new value covers both
    // fields. The trace then points at this field, which holds more of the code.
    if (TextoDoCampo(*lido->second.Origem, item) == lido->second.Texto) {
        lido->second = {&c, std::u16string(texto)};
        return std::nullopt;
    }
    return Falha{0, std::string(m.Nome) + " " + Mostra(texto) + " não confere com " +
                        Mostra(lido->second.Texto) + " lido antes no mesmo produto"};
}

// The columns (from 0) that each field takes in a line the walk wrote.
std::vector<std::size_t> InicioDosCampos(std::u16string_view linha, const Registro& registro,
                                         const Contexto& contexto) {
    // A scratch item and a context without numbers' side effects are used, so reading only
    // measures widths. Failures are ignored and each field advances by the width LeCampo reports.
    // The result has one start per field plus the end, so entry i+1 closes field i.
    TZADeCargaBalItem rascunho;
    const Contexto local{rascunho, contexto.Numero, contexto.CodigoInformacao, contexto.Numeros,
                         nullptr};
    std::vector<std::size_t> inicios;
    std::size_t pos = 0;
    for (const Campo& c : registro.Campos) {
        inicios.push_back(pos);
        std::size_t largura = 0;
        LeCampo(linha, pos, c, local, rascunho, false, largura);
        pos += largura;
    }
    inicios.push_back(pos);
    return inicios;
}

} // namespace

std::u16string TextoDoCampo(const Campo& campo, const TZADeCargaBalItem& item) {
    // The field is rendered alone as a one-field record whose length is the field's width,
    // starting at column 1, through the same writer that writes whole lines.
    Campo sozinho = campo;
    sozinho.Inicio = 1;
    const Registro registro{"", campo.Largura, false, std::span<const Campo>(&sozinho, 1)};
    return LinhaDoRegistro(registro, Contexto{item});
}

std::optional<std::int64_t> InteiroDoTexto(std::u16string_view texto, const Campo& campo) {
    std::u16string_view t = SemPreenchimento(texto, campo);
    if (t.empty()) {
        return 0;
    }
    const bool negativo = t.front() == u'-';
    if (negativo) {
        t.remove_prefix(1);
        if (t.empty()) {
            return -1;
        }
    }
    // At most 18 digits are accepted, because the largest 18-digit number, 999...9, still fits in
    // int64 and 19 digits might not.
    if (t.size() > 18) {
        return std::nullopt;
    }
    std::int64_t v = 0;
    for (const char16_t c : t) {
        if (!Digito(c)) {
            return std::nullopt;
        }
        v = v * 10 + (c - u'0');
    }
    return negativo ? -v : v;
}

LeituraRegistro LeRegistro(std::u16string_view linha, const Registro& registro,
                           const Contexto& contexto, TZADeCargaBalItem& item, bool comPreenchimento,
                           Rastro& rastro, bool tolerante) {
    LeituraRegistro r;
    const auto tamanho = static_cast<std::size_t>(registro.Tamanho);
    // A fixed-length record must match exactly. The column points just past the shorter of the two
    // lengths; for example, a 50-character line for a 48-character record is reported at column
    // 49.
    if (!registro.Variavel && linha.size() != tamanho) {
        r.Coluna = std::min(linha.size(), tamanho) + 1;
        r.Problema = "linha com " + std::to_string(linha.size()) + " caracteres; o registro \"" +
                     std::string(registro.Nome) + "\" tem " + std::to_string(tamanho);
        r.TamanhoErrado = true;
        return r;
    }
    std::size_t pos = 0;
    TZADeCargaBalItem antes;
    for (const Campo& c : registro.Campos) {
        std::size_t largura = 0;
        // The member's current value is saved before the field overwrites it, so Concilia can
        // compare the old and new readings.
        if (c.Origem == OrigemCampo::Membro) {
            CopiaMembro(*c.DoMembro, item, antes);
        }
        auto falha = LeCampo(linha, pos, c, contexto, item, comPreenchimento, largura);
        if (!falha && c.Origem == OrigemCampo::Membro) {
            falha = Concilia(c, linha.substr(pos, largura), antes, item, rastro);
        }
        // Only the first problem is kept. In tolerant mode the walk continues, so later fields
        // still fill the item, but they do not count in CamposLidos.
        if (falha && r.Problema.empty()) {
            r.Coluna = pos + falha->Deslocamento + 1;
            r.Problema = std::move(falha->Mensagem);
        }
        if (falha && !tolerante) {
            return r;
        }
        pos += largura;
        r.CamposLidos += falha ? 0 : 1;
    }
    // Characters left after the last field are a problem even in tolerant mode, and the line is
    // then never Lido.
    if (pos != linha.size() && r.Problema.empty()) {
        r.Coluna = pos + 1;
        r.Problema = "sobram " + std::to_string(linha.size() - pos) +
                     " caracteres depois do registro \"" + std::string(registro.Nome) + "\"";
        return r;
    }
    // Without tolerance, Lido means no problem at all. With tolerance it means only that the
    // fields covered the whole line.
    r.Lido = r.Problema.empty() || (tolerante && pos == linha.size());
    return r;
}

std::optional<LeituraRegistro> ConfereRegistro(std::u16string_view linha, const Registro& registro,
                                               const Contexto& contexto) {
    const std::u16string escrita = LinhaDoRegistro(registro, contexto);
    if (escrita == linha) {
        return std::nullopt;
    }
    std::size_t d = 0;
    // d becomes the first index where the two lines differ, or the shorter length when one line is
    // a prefix of the other.
    while (d < linha.size() && d < escrita.size() && linha[d] == escrita[d]) {
        ++d;
    }
    const auto noArquivo = InicioDosCampos(linha, registro, contexto);
    const auto naEscrita = InicioDosCampos(escrita, registro, contexto);
    std::size_t campo = 0;
    // The field holding column d is the last one whose start in the file's line is not beyond d.
    // For example, with starts {0, 6, 10, ...} and d = 7, campo is 1.
    while (campo + 1 < registro.Campos.size() && noArquivo[campo + 1] <= d) {
        ++campo;
    }
    const Campo& c = registro.Campos[campo];
    auto trecho = [&](std::u16string_view l, const std::vector<std::size_t>& inicios) {
        // Field bounds may exceed a short line or be out of order in the rewritten line. Both ends
        // are clamped, so the excerpt is empty rather than out of range.
        const std::size_t de = std::min(inicios[campo], l.size());
        return l.substr(de, std::max(inicios[campo + 1], de) - de);
    };
    LeituraRegistro r;
    r.Coluna = noArquivo[campo] + 1;
    r.Problema = std::string(c.Nome) + ": o arquivo tem " + Mostra(trecho(linha, noArquivo)) +
                 ", mas o registro lido se escreve " + Mostra(trecho(escrita, naEscrita));
    return r;
}

namespace decodifica {

int PrecoUrano(std::u16string_view texto, const Campo& campo, const Contexto& contexto,
               TZADeCargaBalItem& item) {
    std::size_t i = 0;
    // An optional '-', then up to 15 digits. Without the cap, centavos * 100 and the later * 100
    // could overflow int64.
    const bool negativo = !texto.empty() && texto[0] == u'-';
    i += negativo ? 1 : 0;
    const std::size_t inicio = i;
    std::int64_t centavos = 0;
    // Money holds at most 15 whole digits of cents' worth.
    while (i < texto.size() && Digito(texto[i]) && i - inicio < 15) {
        centavos = centavos * 10 + (texto[i++] - u'0');
    }
    // There must be at least one whole digit, then the plan's decimal separator, then exactly two
    // digits.
    if (i == inicio || i + 3 > texto.size() || texto[i] != contexto.Numeros.SeparadorDecimal ||
        !Digito(texto[i + 1]) || !Digito(texto[i + 2])) {
        return -1;
    }
    // For example, with '.' as separator, "-001234.56" gives centavos 123456 and Currency
    // -12345600 in ten-thousandths, and the function consumes 10 characters.
    centavos = centavos * 100 + (texto[i + 1] - u'0') * 10 + (texto[i + 2] - u'0');
    const Membro* m = ProcuraMembro(campo.Nome);
    if (m == nullptr) {
        return -1;
    }
    GravaMoeda(*m, item, Currency{(negativo ? -centavos : centavos) * 100});
    return static_cast<int>(i + 3);
}

int PrecoURF32(std::u16string_view texto, const Campo& campo, const Contexto& contexto,
               TZADeCargaBalItem& item) {
    const auto largura = static_cast<std::size_t>(campo.Largura);
    const Membro* m = ProcuraMembro(campo.Nome);
    if (texto.size() < largura || m == nullptr) {
        return -1;
    }
    const std::u16string_view preco = texto.substr(0, largura);
    std::int64_t digitos = 0;
    int quantos = 0;
    // Non-digit characters (separators, sign, blanks) are skipped, and at most 15 digits are
    // gathered.
    for (const char16_t c : preco) {
        if (Digito(c) && quantos < 15) {
            digitos = digitos * 10 + (c - u'0');
            ++quantos;
        }
    }
    if (quantos == 0) {
        return -1;
    }
    const bool negativo = preco.find(u'-') != std::u16string_view::npos;
    // The text may have lost decimals (or more) to its width: the smallest
    // value whose text it is.
    for (std::int64_t centavos = digitos; centavos < 922'337'203'685'477; centavos *= 10) {
        const Currency v{(negativo ? -centavos : centavos) * 100};
        if (FormatarPrecoURF32(v, contexto.Numeros) == preco) {
            GravaMoeda(*m, item, v);
            return static_cast<int>(largura);
        }
        // Zero times ten stays zero, so without this break a text of all zeros would never end the
        // loop.
        if (centavos == 0) {
            break;
        }
    }
    return -1;
}

int Soma(std::u16string_view texto, const Campo&, const Contexto&, TZADeCargaBalItem&) {
    std::size_t n = 0;
    // Up to eight hexadecimal digits, in either case, are counted. Fewer than four makes the field
    // unreadable. The function writes nothing to the item.
    while (n < texto.size() && n < 8 &&
           (Digito(texto[n]) || (texto[n] >= u'A' && texto[n] <= u'F') ||
            (texto[n] >= u'a' && texto[n] <= u'f'))) {
        ++n;
    }
    return n >= 4 ? static_cast<int>(n) : -1;
}

int MembroDoNome(std::u16string_view texto, const Campo& campo, const Contexto&,
                 TZADeCargaBalItem& item) {
    const auto largura = static_cast<std::size_t>(campo.Largura);
    const Membro* m = ProcuraMembro(campo.Nome);
    if (texto.size() < largura || m == nullptr) {
        return -1;
    }
    // The field is read as a plain numeric field bound to the member that shares its name, so
    // LeNumero's range and format rules apply unchanged.
    Campo comoMembro = campo;
    comoMembro.DoMembro = m;
    return LeNumero(texto.substr(0, largura), comoMembro, item) ? -1 : campo.Largura;
}

int NomeTeclado(std::u16string_view texto, const Campo& campo, const Contexto&,
                TZADeCargaBalItem& item) {
    constexpr std::u16string_view Prefixo = u"TECLADO ";
    const auto largura = static_cast<std::size_t>(campo.Largura);
    if (texto.size() < largura || texto.substr(0, Prefixo.size()) != Prefixo) {
        return -1;
    }
    // The number after the prefix is read as left-aligned with blanks, whatever the field's own
    // layout, so trailing spaces are dropped. The result must fit in int32.
    Campo numero = campo;
    numero.Alinhamento = AlinhamentoCampo::Esquerda;
    numero.Preenchimento = u' ';
    const auto n = InteiroDoTexto(texto.substr(Prefixo.size(), largura - Prefixo.size()), numero);
    if (!n || *n < std::numeric_limits<std::int32_t>::min() ||
        *n > std::numeric_limits<std::int32_t>::max()) {
        return -1;
    }
    item.Teclado().Codigo_Teclado = static_cast<std::int32_t>(*n);
    return campo.Largura;
}

} // namespace decodifica

} // namespace cargabal
