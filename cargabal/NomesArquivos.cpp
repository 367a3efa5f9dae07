/*
 * Maps a model and a line list to the file name stored in that model's table row; each wrapper
 * below fixes one TipoLista. A list the model never writes gives an empty string. A model outside
 * the enumeration throws std::out_of_range from DescricaoDe.
 */
#include "cargabal/NomesArquivos.hpp"

#include "cargabal/Modelos.hpp"

namespace cargabal {

using M = TZADeCargaBalModelo;

std::string NomeArquivo(M m, TipoLista lista) {
    // Copies the stored view into an owned string. For example, modToledo with Tara gives
    // "TARA.TXT", and with Setor an empty string.
    return std::string(DescricaoDe(m).Arquivos[static_cast<std::size_t>(lista)]);
}

std::string NomeArquivoItens(M m) {
    return NomeArquivo(m, TipoLista::Itens);
}
std::string NomeArquivoSetor(M m) {
    return NomeArquivo(m, TipoLista::Setor);
}
std::string NomeArquivoReceita(M m) {
    return NomeArquivo(m, TipoLista::Receita);
}
std::string NomeArquivoNutricional(M m) {
    return NomeArquivo(m, TipoLista::Nutricional);
}
std::string NomeArquivoProdutoNutricional(M m) {
    return NomeArquivo(m, TipoLista::ProdutoNutricional);
}
std::string NomeArquivoProdutoReceita(M m) {
    return NomeArquivo(m, TipoLista::ProdutoReceita);
}
std::string NomeArquivoTara(M m) {
    return NomeArquivo(m, TipoLista::Tara);
}
std::string NomeArquivoFornecedor(M m) {
    return NomeArquivo(m, TipoLista::Fornecedor);
}
std::string NomeArquivoFracionador(M m) {
    return NomeArquivo(m, TipoLista::Fracionador);
}
std::string NomeArquivoCampoExtra1(M m) {
    return NomeArquivo(m, TipoLista::CampoExtra1);
}
std::string NomeArquivoCampoExtra2(M m) {
    return NomeArquivo(m, TipoLista::CampoExtra2);
}
std::string NomeArquivoConservacao(M m) {
    return NomeArquivo(m, TipoLista::Conservacao);
}
std::string NomeArquivoTeclado(M m) {
    return NomeArquivo(m, TipoLista::Teclado);
}

} // namespace cargabal
