/*
 * Fixture helpers insert sales notes, receivable titles, items, PIS rows and seller shares as
 * plain SQL through Executa, so each generation test can describe its data in a few calls. Nota
 * writes the note under a key that the other helpers then point their rows at, and the mark rows
 * in turn point at a share's key. PisDaNota updates the note row, so it has to run after Nota.
 * Linhas turns the generated dataset into one text row per record for exact list comparisons, and
 * m_ini and m_fim give the period the generator runs over.
 */
#pragma once

// Issued notes of company 1 for the commission generator: notes, their
// receivable titles, items and seller shares, built from small calls. Product
// P3 (group 9) has no base percentage of its own; the rate priorities are
// empty, so each share's own percentage is the rate.
#include "comissoes_fixture.h"

#include "comissoeshandle.h"
#include "kxdataset.h"
#include "kxfield.h"

#include <QStringList>

#include <ostream>

// Lets GoogleTest print QString values as quoted text when an EXPECT_EQ on QStringList fails.
inline void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }

class ComissoesHandleTest : public ComissoesTest {
protected:
    void SetUp() override
    {
        // The base setup runs first, and then seller 200's activity link is cleared for every test
        // in this fixture.
        ComissoesTest::SetUp();
        Executa(QStringLiteral("UPDATE ALLCLIFOR SET FK_ATIVIDADEEMPRESA = NULL WHERE PK_CLIFOR = 200"));
    }

    // An authorised note issued on `emissao`.
    void Nota(int pk, const QString& numero, const char* total, const char* emissao = "2026-03-10",
              const char* tipoFrete = "1", const char* frete = "0", const char* percDesconto = "0")
    {
        // One note spans three tables that share pk. PEDIDONOTA holds the total, the same
        // financial total, the freight type, the freight value and the discount. NOTA holds the
        // emission date, and NOTASAIDA has its exit date equal to the emission. Client 100,
        // payment condition 5 and price table 4 are fixed.
        Executa(QStringLiteral("INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, FK_CONDPAGTO, NUMERO, "
                               "TOTALGERAL, TOTALGERALFINANCEIRO, TIPODOCUMENTO, TIPOFRETE, VLRFRETE, PERCDESCONTO) "
                               "VALUES (%1, 1, 100, 5, '%2', %3, %3, '1', '%4', %5, %6)")
                    .arg(pk)
                    .arg(numero, QString::fromLatin1(total), QString::fromLatin1(tipoFrete),
                         QString::fromLatin1(frete), QString::fromLatin1(percDesconto)));
        Executa(QStringLiteral("INSERT INTO NOTA (PK_PEDIDONOTA, DATAEMISSAO) VALUES (%1, '%2')")
                    .arg(pk)
                    .arg(QString::fromLatin1(emissao)));
        Executa(QStringLiteral("INSERT INTO NOTASAIDA (PK_PEDIDONOTA, FK_NOTASAIDASTATUS, FK_TABPRECO, DATASAIDA) "
                               "VALUES (%1, 2, 4, '%2')")
                    .arg(pk)
                    .arg(QString::fromLatin1(emissao)));
    }

    void PisDaNota(int nota, const char* pis)
    {
        // The tax row takes the note's own key as its key, so each note here has at most one PIS
        // row; the update then links the note to it.
        Executa(QStringLiteral("INSERT INTO PEDIDONOTAIMPOSTO (PK_PEDIDONOTAIMPOSTO, VLRPIS) VALUES (%1, %2)")
                    .arg(nota)
                    .arg(QString::fromLatin1(pis)));
        Executa(QStringLiteral("UPDATE PEDIDONOTA SET FK_PEDIDONOTAIMPOSTO = %1 WHERE PK_PEDIDONOTA = %1").arg(nota));
    }

    void Titulo(int pk, int nota, const QString& documento, const char* vencimento, const char* valor)
    {
        // FK_ORIGEMDOCID ties the title to the note. The document number after "/" is what the
        // generator reports as the instalment, so "900/02" becomes instalment 2.
        Executa(QStringLiteral("INSERT INTO FINCREC (PK_CREC, FK_EMPRESAS, FK_CLIFOR, FK_ORIGEMDOC, FK_ORIGEMDOCID, "
                               "NUMDOCTO, DTVENCIMENTO, VALORPARCELA, FK_SITUACAO) "
                               "VALUES (%1, 1, 100, 215, %2, '%3', '%4', %5, 1)")
                    .arg(pk)
                    .arg(nota)
                    .arg(documento, QString::fromLatin1(vencimento), QString::fromLatin1(valor)));
    }

    void Item(int pk, int nota, const char* quantidade, const char* unitario, const char* percDesconto = "0",
              const char* produto = "P3")
    {
        // TOTALLIQUIDO is computed in SQL as quantity × unit price and leaves the item discount
        // out, so 2 × 100 stores 200 even with a 5 % discount.
        Executa(QStringLiteral("INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, QUANTIDADE, "
                               "VLRUNITARIO, PERCDESCONTO, TOTALLIQUIDO) VALUES (%1, %2, '%3', %4, %5, %6, %4 * %5)")
                    .arg(pk)
                    .arg(nota)
                    .arg(QString::fromLatin1(produto), QString::fromLatin1(quantidade),
                         QString::fromLatin1(unitario), QString::fromLatin1(percDesconto)));
    }

    // A share of the seller in an item or in the whole note, with its instalment marks.
    void VendedorItem(int pk, int item, int vendedor, const char* perc, const char* fixo = "0",
                      const char* escopo = "0", const QList<int>& marcas = {})
    {
        Executa(QStringLiteral("INSERT INTO ITEMPEDIDONOTAVENDEDOR (PK_PEDIDONOTAVENDEDOR, FK_ITEMPEDIDONOTA, "
                               "FK_VENDEDOR, PERCCOMISSAO, VALORFIXOCOMISSAO, ESCOPOCOMISSAO) "
                               "VALUES (%1, %2, %3, %4, %5, '%6')")
                    .arg(pk)
                    .arg(item)
                    .arg(vendedor)
                    .arg(QString::fromLatin1(perc), QString::fromLatin1(fixo), QString::fromLatin1(escopo)));
        // Mark rows are keyed pk × 10 + mark, so share 920 with marks 1 and 3 gets keys 9201 and
        // 9203. A mark of 10 or more would reach the keys of share pk+1.
        for (int marca : marcas)
            Executa(QStringLiteral("INSERT INTO ITEMPEDIDONOTAVENDEDORPARC (PK_ITEMPEDIDONOTAVENDEDORPARC, "
                                   "FK_ITEMPEDIDONOTAVENDEDOR, PARCELA) VALUES (%1, %2, %3)")
                        .arg(pk * 10 + marca)
                        .arg(pk)
                        .arg(marca));
    }

    void VendedorNota(int pk, int nota, int vendedor, const char* perc, const char* escopo = "0",
                      const QList<int>& marcas = {})
    {
        Executa(QStringLiteral("INSERT INTO PEDIDONOTAVENDEDOR (PK_PEDIDONOTAVENDEDOR, FK_PEDIDONOTA, FK_VENDEDOR, "
                               "PERCCOMISSAO, ESCOPOCOMISSAO) VALUES (%1, %2, %3, %4, '%5')")
                    .arg(pk)
                    .arg(nota)
                    .arg(vendedor)
                    .arg(QString::fromLatin1(perc), QString::fromLatin1(escopo)));
        // Uses the same key scheme as the item-share marks.
        for (int marca : marcas)
            Executa(QStringLiteral("INSERT INTO PEDIDONOTAVENDEDORPARC (PK_PEDIDONOTAVENDEDORPARC, "
                                   "FK_PEDIDONOTAVENDEDOR, PARCELA) VALUES (%1, %2, %3)")
                        .arg(pk * 10 + marca)
                        .arg(pk)
                        .arg(marca));
    }

    void ModoPorNota(bool porNota)
    {
        // Writes '1' or '0' into every CONFIGGERAL row.
        Executa(QStringLiteral("UPDATE CONFIGGERAL SET COMISSAOPORNOTAFISCAL = '%1'").arg(porNota ? 1 : 0));
    }

    // Each row as "seller collected base rate value instalment due-date"
    // (money to two places, an empty rate or date as "-").
    static QStringList Linhas(TKxDataSet* comissoes)
    {
        // A null money field shows "-". Otherwise the value is set to two decimal places, so a
        // rate of 5 prints as 5.00.
        auto dinheiro = [comissoes](const char* nome) {
            TKxField* campo = comissoes->FieldByName(QString::fromLatin1(nome));
            return campo->IsNull() ? QStringLiteral("-") : campo->AsBCD().Rescaled(2).ToString();
        };
        QStringList linhas;
        // The walk leaves the dataset at Eof, so a caller that reads it again has to call First.
        for (comissoes->First(); !comissoes->Eof(); comissoes->Next()) {
            TKxField* vencimento = comissoes->FieldByName(QStringLiteral("DATAVENCIMENTO"));
            linhas << QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                          .arg(comissoes->FieldByName(QStringLiteral("FK_VENDEDOR"))->AsString(),
                               dinheiro("VALORCOBRANCA"), dinheiro("VALORBASECOMISSAO"), dinheiro("PERCCOMISSAO"),
                               dinheiro("VALORCOMISSAO"),
                               comissoes->FieldByName(QStringLiteral("PARCELA"))->AsString(),
                               vencimento->IsNull() ? QStringLiteral("-")
                                                    : vencimento->AsDate().toString(QStringLiteral("dd/MM/yyyy")));
        }
        return linhas;
    }

    // The period covers the month of Nota's default emission, so notes built with the default date
    // fall inside it.
    const QDate m_ini{2026, 3, 1};
    const QDate m_fim{2026, 3, 31};
};
