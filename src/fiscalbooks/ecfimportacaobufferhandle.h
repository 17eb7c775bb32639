#pragma once

#include "kxvalues.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

// What one fiscal-printer day file holds, read into memory before anything is
// stored: the day records of registered machines with their configuration,
// the rate lines (each knowing the day record it follows), the counts of the
// trailer and the messages that refuse the file. Reused, emptied, per file.
class TECFImportacaoBufferHandle final {
public:
    struct TDia {
        QString Mfd;
        qint64 ContadorCF = 0;
        TKxDecimal VlrCancelamento, VlrDescontos, VlrIss;
        qint64 Coo = 0, CfInicial = 0, CfFinal = 0, ContRo = 0;
        int Empresa = 0;
        QString Cfop, CfopSubst;
        int Ecf = 0;
    };
    struct TAliquota {
        QString Mfd;
        int Dia = -1;  // the day record it follows in Reg01; -1 for a refused machine
        QDate Data;
        TKxDecimal VlrLiquido, BaseIcms, AliqIcms, VlrIcms, VlrIsento, VlrOutras, VlrSubst;
        QDate DtMovDia;
    };

    int Reg00 = 0;
    QString VerLay;
    qint64 VerLayIni = 0, VerLayRelease = 0, DataGerArq = 0, HoraGerArq = 0;
    QVector<TDia> Reg01;
    QVector<TAliquota> Reg02;
    QVector<qint64> Reg05;  // TOT_TP2 of each count line
    int Reg06 = 0;
    qint64 TotTp1 = 0, TotGer = 0;  // of the last trailer; 0 without one
    QStringList Erros;

    void Limpa() { *this = TECFImportacaoBufferHandle(); }
};
