#!/usr/bin/env python3
"""Writes a product file for `cargabal gerar` on standard output.

    bench/produtos.py N [--modelo-dados mgv|simples] > produtos.json

mgv: every auxiliary record filled (sector, nutrition, tare, supplier,
fractioner, conservation, extra 1 and 2, information with a ~300-character
recipe, keyboard). Products come in pairs that share every auxiliary record,
so half of the records are repeats, and every other pair repeats them in
capitals: the products bench/ComumBench.hpp's PreencheCompleto fills, so
`gerar` of this file writes the bytes the benchmarks time. 100 000 products
make about 111 MB of JSON and 184 MB of MGV6 files.
simples: the item members only (code, description, price, shelf life).
"""
import argparse
import json
import sys


def moeda(decimos_milesimos):
    """Money in ten-thousandths as the exact decimal text gerar takes."""
    return "%d.%04d" % divmod(decimos_milesimos, 10000)


def item(i):
    return {
        "Codigo": i + 1,
        "Descricao": "PRODUTO TESTE %d" % i,
        "ValorVenda": moeda(i * 7919 % 20000000),
        "Validade": i % 365,
    }


def auxiliares(i):
    k = i // 2
    capitais = i % 4 == 3

    def texto(prefixo):
        t = prefixo + str(k)
        return t.upper() if capitais else t

    codigo16 = k % 32000 + 1
    return {
        "Setor": {"Codigo": k % 99 + 1, "Descricao": texto("setor ")},
        "InformacaoExtra": {
            "Codigo": k + 1,
            "Observacao": texto("observacao "),
            "Receita": texto("receita ") + "r" * 300,
        },
        "Nutricional": {
            "Codigo": k + 1,
            "Qtd": 100,
            "ValorEnergetico": k % 1000,
            "Carboidrato": moeda(123500),
            "Sodio": moeda(4500),
        },
        "Tara": {
            "Codigo": k % 9999 + 1,
            "TipoTara": k % 2,
            "Valor": moeda(150),
            "ValorMaximoTara": moeda(25000),
            "Descricao": texto("tara "),
        },
        "Fornecedor": {
            "Codigo": codigo16,
            "Observacao": texto("fornecedor "),
            "Descricao1": texto("rua das flores "),
        },
        "Fracionador": {"Codigo": codigo16, "Observacao": texto("fracionador ")},
        "Conservacao": {"Codigo": codigo16, "Observacao": texto("conservar refrigerado ")},
        "Extra1": {"Codigo": codigo16, "Linha1": texto("extra um ")},
        "Extra2": {"Codigo": codigo16, "Linha1": texto("extra dois ")},
        "Teclado": {"Codigo_Teclado": i % 4 + 1, "Tecla": i % 99 + 1},
    }


def main():
    opcoes = argparse.ArgumentParser(description="Arquivo de produtos para cargabal gerar.")
    opcoes.add_argument("quantidade", type=int)
    opcoes.add_argument("--modelo-dados", choices=["mgv", "simples"], default="mgv")
    a = opcoes.parse_args()
    saida = sys.stdout
    saida.write("[")
    for i in range(a.quantidade):
        produto = item(i)
        if a.modelo_dados == "mgv":
            produto.update(auxiliares(i))
        saida.write(("," if i else "") + "\n" + json.dumps(produto, ensure_ascii=False, separators=(",", ":")))
    saida.write("\n]\n")


if __name__ == "__main__":
    main()
