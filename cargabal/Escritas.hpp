// The record tables and writing plans of every model family, declared once;
// each family's tables live in its own source file.
#pragma once

#include "cargabal/Layout.hpp"

namespace cargabal {

// Filizola: "CADTXT.TXT", "SETORTXT.TXT", "NUTRI.TXT", "REC_ASS.TXT".
extern const Registro RegistroItemFilizola;
extern const Registro RegistroSetorFilizola;
extern const Registro RegistroNutricionalFilizola;
extern const Registro RegistroReceitaFilizola;
extern const PlanoEscrita PlanoFilizola;

// Classic Toledo: "TXITENS.TXT".
extern const Registro RegistroItemToledo;
extern const PlanoEscrita PlanoToledo;

// The Toledo MGV file set (MGV5 version 1, MGV5, MGV6, MGV7, Triunfo).
extern const Registro RegistroItemMGV6;
extern const Registro RegistroItemMGV5;
extern const Registro RegistroItemMGV5Ver1;
extern const Registro RegistroInformacaoMGV;
extern const Registro RegistroNutricionalMGV;
extern const Registro RegistroNutricionalMGV7;
extern const Registro RegistroNutricionalTriunfo;
extern const Registro RegistroTaraCurta;
extern const Registro RegistroTaraLonga;
extern const Registro RegistroFornecedorMGV;
extern const Registro RegistroFracionadorMGV;
extern const Registro RegistroConservacaoMGV;
extern const Registro RegistroExtra1MGV;
extern const Registro RegistroExtra2MGV;
extern const Registro RegistroDepartamentoMGV;
extern const Registro RegistroTeclaMGV;
extern const Registro RegistroTecladoMGV;
extern const PlanoEscrita PlanoMGV5Ver1;
extern const PlanoEscrita PlanoMGV5;
extern const PlanoEscrita PlanoMGV6;
extern const PlanoEscrita PlanoMGV7;
extern const PlanoEscrita PlanoTriunfo;

// Urano: framed records in "PRODUTOS.TXT" (kind, STX, fields, sum, ETX).
extern const Registro RegistroProdutoUrano;
extern const Registro RegistroNutricionalUrano;
extern const Registro RegistroReceitaUrano;
extern const Registro RegistroReceitaUranoSemNutricional;
extern const PlanoEscrita PlanoUrano;

// Urano S: its own product record, Urano's nutrition and recipe records.
extern const Registro RegistroProdutoUranoS;
extern const PlanoEscrita PlanoUranoS;

// Urano URF32: five plain files.
extern const Registro RegistroProdutoURF32;
extern const Registro RegistroNutricionalURF32;
extern const Registro RegistroReceitaURF32;
extern const Registro RegistroProdutoNutricionalURF32;
extern const Registro RegistroProdutoReceitaURF32;
extern const PlanoEscrita PlanoUranoURF32;

// Ramuza: "RAMUZA_ORIGINAL.TXT".
extern const Registro RegistroItemRamuza;
extern const PlanoEscrita PlanoRamuza;

} // namespace cargabal
