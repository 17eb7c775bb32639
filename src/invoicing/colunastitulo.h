#pragma once

#include <QDate>
#include <QString>

class TKxDataSet;

// The columns every title created from a document carries, receivable or
// payable alike, in the order they are assigned.
struct TColunasTitulo {
    int EmpresaOrigem = 0;
    int Empresa = 0;
    int CliFor = 0;
    QString Indice;
    int TipoDoc = 0;
    QDate Emissao;
    QString Descricao;
    int OrigemDoc = 0;
    qint64 OrigemDocId = 0;
    QString NumDocto;
    QDate Vencimento;
};

// Writes them into the title row being inserted, with situation 1 (open).
void PreencheColunasTitulo(TKxDataSet* titulo, const TColunasTitulo& colunas);
