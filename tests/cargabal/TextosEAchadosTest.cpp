// Texts brought into the scales' code page before they are written, and the
// findings of what reaches a file differently from its record.
#include "cargabal/Achados.hpp"
#include "cargabal/ArquivoCarga.hpp"
#include "cargabal/Formatacao.hpp"
#include "cargabal/LeituraLinhas.hpp"
#include "cargabal/Membros.hpp"
#include "cargabal/PaginaDeCodigo.hpp"
#include "comum/GeradorTeste.hpp"

#include <gtest/gtest.h>
#include <memory>
#include <unicode/ucnv.h>

namespace cargabal {
namespace {

// ICU's answer: a unit the code page holds converts to exactly one byte
// (default-ignorable characters convert to none and are not held).
bool IcuConverte(char16_t c) {
    // Each call opens its own windows-1252 converter, and the unique_ptr closes it with ucnv_close
    // on return.
    UErrorCode erro = U_ZERO_ERROR;
    std::unique_ptr<UConverter, void (*)(UConverter*)> conversor(ucnv_open("windows-1252", &erro),
                                                                 ucnv_close);
    // Fallback mappings are off, and the STOP callback makes an unmappable unit set an error
    // instead of writing a substitute byte, so only a real one-to-one mapping passes.
    ucnv_setFallback(conversor.get(), false);
    ucnv_setFromUCallBack(conversor.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                          &erro);
    char byte[4];
    const int32_t n = ucnv_fromUChars(conversor.get(), byte, sizeof byte, &c, 1, &erro);
    return U_SUCCESS(erro) && n == 1;
}

TEST(PaginaDeCodigo, ConcordaComOConversorEmCadaUnidadeDoPlanoBasico) {
    // Every code unit of the basic plane is checked. A surrogate, 0xD800 to 0xDFFF, is half of a
    // pair and cannot be converted on its own, so it is skipped.
    for (char32_t c = 0; c < 0x10000; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) {
            continue;
        }
        const auto u = static_cast<char16_t>(c);
        // The ASSERT stops at the first disagreement, and the message shows that unit in hex.
        ASSERT_EQ(NaPagina(u), !Controle(u) && IcuConverte(u))
            << std::hex << static_cast<unsigned>(c);
    }
}

// A control becomes a space and counts in Controles. Any other unit outside windows-1252 becomes
// '?' and counts in Caracteres. The length never changes.
TEST(PaginaDeCodigo, CadaUnidadeMantemSuaColuna) {
    struct Caso {
        std::u16string Texto, Esperado;
        int Controles, Caracteres;
    };
    const Caso casos[] = {
        {u"LINHA1\r\nLINHA2", u"LINHA1  LINHA2", 2, 0},
        {u"A\tB", u"A B", 1, 0},
        {u"X\u0085Y\u007F", u"X Y ", 2, 0},
        {u"PIZZA\U0001F355", u"PIZZA??", 0, 2},
        {u"\u0100GUA", u"?GUA", 0, 1},
        {u"\u20AC 5,00 \u2122", u"\u20AC 5,00 \u2122", 0, 0},
        {u"P\u00C3O \u00E7\u00FF", u"P\u00C3O \u00E7\u00FF", 0, 0},
    };
    for (const Caso& caso : casos) {
        TrocasPagina trocas;
        const std::u16string texto = NaPaginaDeCodigo(caso.Texto, &trocas);
        EXPECT_EQ(texto, caso.Esperado);
        EXPECT_EQ(texto.size(), caso.Texto.size());
        EXPECT_EQ(trocas.Controles, caso.Controles);
        EXPECT_EQ(trocas.Caracteres, caso.Caracteres);
    }
    // The explicit length keeps the embedded NUL. NUL, 0x02 and 0x03 all become spaces. The
    // TrocasPagina argument is left out here.
    const std::u16string comNul(u"A\0B\x02\x03", 5);
    EXPECT_EQ(NaPaginaDeCodigo(comNul), u"A B  ");
}

// Long texts are narrowed in blocks; one unit of another kind anywhere in
// them, and a cut anywhere, must give what the unit-by-unit rule gives.
TEST(PaginaDeCodigo, TextosLongosDaoOMesmoQueUnidadePorUnidade) {
    // The mix has controls (0x01, 0x7F, 0x80), Latin-1 and euro characters the page holds, a CJK
    // unit it does not hold, and plain ASCII, so each kind is tried at each position.
    const std::u16string outras = u"\x01\x7F\u20AC\u00E9\u4E00~ \x80";
    for (std::size_t tamanho = 1; tamanho <= 50; ++tamanho) {
        for (std::size_t onde = 0; onde < tamanho; ++onde) {
            for (const char16_t outra : outras) {
                std::u16string texto(tamanho, u'a');
                texto[onde] = outra;
                // quantos is the whole length, half of it (0 when tamanho is 1), or 16, which can
                // exceed the length. The reference passes 1 for units before quantos and 0 after,
                // so the single call must match that unit-by-unit split wherever the cut falls.
                for (const std::size_t quantos : {tamanho, tamanho / 2, std::size_t{16}}) {
                    std::string esperado;
                    TrocasPagina trocasEsperadas;
                    for (std::size_t i = 0; i < texto.size(); ++i) {
                        AcrescentaNaPagina(esperado, std::u16string_view(texto).substr(i, 1),
                                           i < quantos ? 1 : 0, trocasEsperadas);
                    }
                    // The "antes" prefix checks that the call appends to the buffer rather than
                    // overwriting it.
                    std::string bytes = "antes";
                    TrocasPagina trocas;
                    AcrescentaNaPagina(bytes, texto, quantos, trocas);
                    ASSERT_EQ(bytes, "antes" + esperado)
                        << tamanho << " " << onde << " " << quantos;
                    ASSERT_EQ(trocas.Controles, trocasEsperadas.Controles);
                    ASSERT_EQ(trocas.Caracteres, trocasEsperadas.Caracteres);
                }
                std::string bytes = "antes";
                AcrescentaWindows1252(bytes, texto);
                // One unit gives one byte, so only the first tamanho bytes of LinhasWindows1252
                // are compared with what AcrescentaWindows1252 appended.
                ASSERT_EQ(bytes, "antes" + LinhasWindows1252({texto}).substr(0, tamanho))
                    << tamanho << " " << onde;
            }
        }
    }
}

// The bytes written, read back as the characters they stand for: every byte,
// in a text long enough to be taken in blocks.
TEST(PaginaDeCodigo, CadaByteVoltaAoSeuCaractere) {
    std::string bytes;
    for (int vez = 0; vez < 3; ++vez) {
        // 768 bytes: every value from 255 down to 0, three times over, so the text is long enough
        // to be read in blocks.
        for (int b = 255; b >= 0; --b) {
            bytes += static_cast<char>(b);
        }
    }
    const std::u16string texto = TextoWindows1252(bytes);
    // The length must match one to one before the units are compared index by index.
    ASSERT_EQ(texto.size(), bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        ASSERT_EQ(texto[i], DeWindows1252(static_cast<unsigned char>(bytes[i]))) << i;
    }
}

TEST(Achados, ResumoContaSoOQueImportaEDescricaoNomeiaProdutoECampo) {
    const Achado cortado{
        12345678, "TXITENS.TXT", 3, "Codigo", u"12345678", u"123456", TipoAchado::NumeroCortado};
    const Achado texto{7,         "TXITENS.TXT",           4, "Descricao", u"QUEIJO PRATO FATIADO",
                       u"QUEIJO", TipoAchado::TextoCortado};
    const Achado preco{
        9, "TXITENS.TXT", 5, "ValorVenda", u"0.00", u"000000", TipoAchado::PrecoNaoPositivo};

    // Cut texts alone do not count as something beyond cut texts, even when there are two of them.
    EXPECT_FALSE(Conta({texto, texto}).AlemDeTextosCortados());
    EXPECT_EQ(ResumoAchados(Conta({})), "");
    // cortado appears twice and preco once, so Graves is 3. The cut text is named in the summary
    // but does not count as grave.
    const ContagemAchados c = Conta({cortado, texto, preco, cortado});
    EXPECT_EQ(c.Graves(), 3U);
    EXPECT_EQ(ResumoAchados(c), "Carga com diferenças do cadastro: 2 números cortados, 1 texto "
                                "cortado, 1 preço não positivo");
    EXPECT_EQ(
        DescreveAchado(cortado),
        "produto 12345678: Codigo \"12345678\" gravado como \"123456\" (TXITENS.TXT, linha 3)");
    EXPECT_EQ(DescreveAchado(preco),
              "produto 9: ValorVenda 0.00 não é positivo (TXITENS.TXT, linha 5)");

    // Twelve cut numbers follow one cut text. With a limit of 10, ten grave lines are listed and
    // "e mais 2" covers the other twelve minus ten. That gives nine newlines between the listed
    // lines plus one before the tail, ten in all.
    std::vector<Achado> muitos(12, cortado);
    muitos.insert(muitos.begin(), texto); // cut texts are not listed
    const std::string lista = ListaGraves(muitos, 10);
    EXPECT_EQ(std::count(lista.begin(), lista.end(), '\n'), 10);
    EXPECT_TRUE(lista.ends_with("\ne mais 2"));
    // A list that holds only cut texts gives an empty string.
    EXPECT_EQ(ListaGraves({texto}, 10), "");
}

// Every text member of a product set to `texto`.
void TodosOsTextos(TZADeCargaBalItem& p, const std::u16string& texto) {
    // Every member that TabelaMembros marks as text is filled through GravaTexto, so each text
    // field of the product carries the same value.
    for (const Membro& m : TabelaMembros) {
        if (m.Tipo == TipoMembro::Texto) {
            GravaTexto(m, p, texto);
        }
    }
}

class TextosNaPagina : public testes::GeradorTeste {
protected:
    // The files of every model for one product whose every text is `texto`.
    std::vector<std::pair<std::string, std::string>> Carga(TZADeCargaBalModelo modelo,
                                                           const std::u16string& texto) {
        // Products are cleared first, so each call describes exactly one product, code 12, and two
        // calls with different texts are comparable.
        FGerador.Produtos().Clear();
        TZADeCargaBalItem& p = Novo(12, texto);
        TodosOsTextos(p, texto);
        p.ValorVenda = Currency{123400};
        p.Tara().Codigo = 3;
        p.Nutricional().Codigo = 4;
        p.Teclado().Tecla = 5;
        p.CodigoFornecedor = 6;
        std::vector<std::pair<std::string, std::string>> arquivos;
        // Each file name Gera returns is read back, so the result pairs names with bytes in Gera's
        // order and compares both the set of files and their contents.
        for (const std::string& nome : Gera(modelo)) {
            arquivos.emplace_back(nome, Arquivo(nome));
        }
        return arquivos;
    }
};

// A hostile text writes exactly the files of the text the rule turns it into:
// so every record keeps its length and framing, and Urano's sums add what
// the file holds.
TEST_F(TextosNaPagina, CadaModeloGravaOTextoComoARegraOTraz) {
    // 49 'A's plus a surrogate pair is 51 units. The rule turns the pair into two '?', so the text
    // keeps its 51 units.
    const std::u16string emojiNoFim = std::u16string(49, u'A') + u"\U0001F355";
    struct Caso {
        std::u16string Texto, Trazido;
    };
    const Caso casos[] = {
        {u"LINHA1\r\nLINHA2", u"LINHA1  LINHA2"},
        {u"A\tB", u"A B"},
        {std::u16string(u"N\0L", 3), u"N L"},
        {u"\x02STX\x03"
         u"ETX\x0A\x0B\x0C",
         u" STX ETX   "},
        {u"NEL\u0085", u"NEL "},
        {emojiNoFim, std::u16string(49, u'A') + u"??"},
        {u"\u0100GUA", u"?GUA"},
        {u"\u20AC 5", u"\u20AC 5"},
    };
    for (int m = 0; m < QuantidadeModelos; ++m) {
        const auto modelo = static_cast<TZADeCargaBalModelo>(m);
        for (const Caso& caso : casos) {
            // The raw files for the hostile text must equal those for the text the rule produces.
            // This is checked for every model from 0 up to QuantidadeModelos.
            EXPECT_EQ(Carga(modelo, caso.Texto), Carga(modelo, caso.Trazido))
                << NomeEnumerador(modelo) << " " << Utf8(caso.Trazido);
        }
    }
    const auto euro = Carga(TZADeCargaBalModelo::modUrano, u"\u20AC");
    ASSERT_FALSE(euro.empty());
    // In windows-1252 the euro sign is byte 0x80, so the first Urano file must contain that byte.
    EXPECT_NE(euro.front().second.find('\x80'), std::string::npos);
}

class AchadosDaCarga : public testes::GeradorTeste {
protected:
    // Keeps the generator's findings of one type, in the order they were reported.
    std::vector<Achado> Do(TipoAchado tipo) const {
        std::vector<Achado> r;
        for (const Achado& a : FGerador.Achados()) {
            if (a.Tipo == tipo) {
                r.push_back(a);
            }
        }
        return r;
    }
};

TEST_F(AchadosDaCarga, NumerosCodigosPrecosETextosQueNaoCabem) {
    Novo(1, u"QUEIJO").ValorVenda = Currency{100000};
    TZADeCargaBalItem& largo = Novo(1234567, u"PRESUNTO");
    largo.ValorVenda = Currency{123456700}; // 12345.67 in a six-digit field of cents
    largo.Validade = 1234;                  // three digits
    largo.Tara().Codigo = 9;
    largo.Tara().Valor = Currency{12345670}; // 1234.567 kg in six digits of grams
    Novo(1, u"REPETIDO").ValorVenda = Currency{20000};
    Novo(4, u"SEM PRECO " + std::u16string(60, u'X'));
    Gera(TZADeCargaBalModelo::modToledoMGV6);

    const std::vector<Achado> numeros = Do(TipoAchado::NumeroCortado);
    const std::vector<Achado> esperados = {
        {1234567, "ITENSMGV.TXT", 2, "Codigo", u"1234567", u"123456", TipoAchado::NumeroCortado},
        {1234567, "ITENSMGV.TXT", 2, "ValorVenda", u"12345.67", u"123456",
         TipoAchado::NumeroCortado},
        {1234567, "ITENSMGV.TXT", 2, "Validade", u"1234", u"123", TipoAchado::NumeroCortado},
        {1234567, "TARA.TXT", 1, "Tara.Valor", u"1234.567", u"123456", TipoAchado::NumeroCortado},
    };
    // Each expected cut number must be present. Other NumeroCortado findings would not fail this
    // loop.
    for (const Achado& a : esperados) {
        EXPECT_NE(std::find(numeros.begin(), numeros.end(), a), numeros.end())
            << a.Campo << " " << Utf8(a.Gravado);
    }
    EXPECT_EQ(Do(TipoAchado::CodigoRepetido),
              (std::vector<Achado>{
                  {1, "ITENSMGV.TXT", 3, "Codigo", u"1", u"000001", TipoAchado::CodigoRepetido}}));
    EXPECT_EQ(Do(TipoAchado::PrecoNaoPositivo),
              (std::vector<Achado>{{4, "ITENSMGV.TXT", 4, "ValorVenda", u"0.00", u"000000",
                                    TipoAchado::PrecoNaoPositivo}}));
    const std::vector<Achado> textos = Do(TipoAchado::TextoCortado);
    ASSERT_EQ(textos.size(), 1U);
    EXPECT_EQ(textos[0].Campo, "Descricao");
    EXPECT_EQ(textos[0].Gravado.size(), 50U);
}

TEST_F(AchadosDaCarga, EstritoNaoGravaNadaQuandoHaAchadoGrave) {
    Novo(12345678, u"CODIGO LONGO").ValorVenda = Currency{10000};
    FGerador.Estrito = true;
    // In strict mode a grave finding throws ECargaRecusada, and the folder must stay empty:
    // nothing is written at all.
    EXPECT_THROW(Gera(TZADeCargaBalModelo::modToledo), ECargaRecusada);
    EXPECT_TRUE(std::filesystem::is_empty(FPasta->Caminho()));
    // 123456 fits the six-digit code field, which removes the only grave finding. The 100-unit
    // description is then only cut, so generation goes ahead and writes just TXITENS.TXT.
    FGerador.Produtos().Items(0).Codigo = 123456;
    FGerador.Produtos().Items(0).Descricao = std::u16string(100, u'D'); // a cut text is fine
    EXPECT_EQ(Gera(TZADeCargaBalModelo::modToledo), std::vector<std::string>{"TXITENS.TXT"});
}

} // namespace
} // namespace cargabal
