#pragma once

#include "kxformattext.h"

#include <initializer_list>
#include <memory>

// The fixed-width RPS files of the city (the batch sent and the return read)
// share their form and their header record REG_01.
namespace NFEEletronicaLayout {

struct TCol {
    const char* nome;
    const char* tipo;
    int inicio;
    int fim;
};

inline void Adiciona(TKxColFormatList* registro, std::initializer_list<TCol> colunas)
{
    for (const TCol& c : colunas)
        registro->AddCol(QString::fromLatin1(c.nome), QString::fromLatin1(c.tipo), c.inicio, c.fim);
}

// An empty file of `tamLinha` characters a line, with its REG_01 header.
inline std::unique_ptr<TKxFormatText> NovoArquivo(int tamLinha)
{
    auto arquivo = std::make_unique<TKxFormatText>();
    arquivo->ExtArq = QStringLiteral("TXT");
    arquivo->FormatoNomArq = QStringLiteral("TEXTO");
    arquivo->FormatoData = QStringLiteral("YYYYMMDD");
    arquivo->ZerosEsquerda = true;
    arquivo->TamLinha = tamLinha;
    Adiciona(arquivo->AddRegistro(QStringLiteral("REG_01")),
             {{"TIPO", "N", 1, 1}, {"VERSAO", "N", 2, 4}, {"INSMUN", "N", 5, 12}, {"DTINI", "D", 13, 20},
              {"DTFIM", "D", 21, 28}});
    return arquivo;
}

} // namespace NFEEletronicaLayout
