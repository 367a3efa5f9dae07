// The set of written codes against a reference set, through many growths.
#include "cargabal/ConjuntoBytes.hpp"

#include <gtest/gtest.h>
#include <random>
#include <set>
#include <string>

namespace cargabal {
namespace {

// Short strings over few bytes, so that repeats, prefixes, NUL bytes,
// strings differing only in length and codes of digits (small and large)
// all come up often.
TEST(ConjuntoBytes, ComoUmConjuntoDeReferencia) {
    ConjuntoBytes conjunto;
    std::set<std::string> referencia;
    std::mt19937 gerador(2027);
    const std::string bytes("0 1\0\xFF", 5);
    const std::string digitos = "0129";
    for (int i = 0; i < 60000; ++i) {
        const std::string& alfabeto = i % 2 == 0 ? bytes : digitos;
        std::string s(gerador() % 11, '\0');
        for (char& c : s) {
            c = alfabeto[gerador() % alfabeto.size()];
        }
        ASSERT_EQ(conjunto.Insere(s), referencia.insert(s).second) << "inserção " << i;
    }
    EXPECT_EQ(conjunto.Tamanho(), referencia.size());
    for (const std::string& s : referencia) {
        EXPECT_FALSE(conjunto.Insere(s));
    }
    EXPECT_EQ(conjunto.Tamanho(), referencia.size());
}

// Lengths around what one byte can count, each beside a member that differs
// only in its last byte.
TEST(ConjuntoBytes, MembrosLongos) {
    ConjuntoBytes conjunto;
    for (const std::size_t n :
         {std::size_t{254}, std::size_t{255}, std::size_t{256}, std::size_t{70000}}) {
        SCOPED_TRACE(n);
        const std::string a(n, 'a');
        std::string b = a;
        b.back() = 'b';
        EXPECT_TRUE(conjunto.Insere(a));
        EXPECT_TRUE(conjunto.Insere(b));
        EXPECT_FALSE(conjunto.Insere(a));
        EXPECT_FALSE(conjunto.Insere(b));
        EXPECT_TRUE(conjunto.Insere(a + 'c'));
    }
    EXPECT_EQ(conjunto.Tamanho(), 12U);
}

} // namespace
} // namespace cargabal
