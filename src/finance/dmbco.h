#pragma once

#include <QObject>
#include <QVector>

class TKxDataSet;
class TKxDataSource;

// The bank area's shared data sets: the bank, branch, account and cheque
// model being edited by their registers (the last three take their key from
// the table's generator when a row is inserted; a bank's key is its number,
// typed), the lists that pick them, and the branch of an account. One
// instance for the whole run, made after login; none is open at start.
// Controls never start an edit by themselves: the record navigator does.
class TDmBco final : public QObject {
    Q_OBJECT
public:
    explicit TDmBco(QObject* owner = nullptr);
    ~TDmBco() override;

    TKxDataSet* qBanco;
    TKxDataSet* qAgenciaBancaria;
    TKxDataSet* qContaCorrente;
    TKxDataSet* qModCheque;
    TKxDataSet* qSelBanco;
    TKxDataSet* qSelModChe;
    TKxDataSet* qSelAgencia;
    // The accounts of one company (FK_EMPRESAS).
    TKxDataSet* qSelContaCorrente;
    // The accounts of every company, by company, bank and number.
    TKxDataSet* qSelContaCorrenteGrupo;
    // The branch of an account (PK_CONTACORRENTE) with its municipality.
    TKxDataSet* qSelAgenciaBancariaConfConta;

    TKxDataSource* DSBanco;
    TKxDataSource* DsAgenciaBancaria;
    TKxDataSource* dsContaCorrente;
    TKxDataSource* dsModCheque;
    TKxDataSource* DsSelBancos;
    TKxDataSource* dsSelModChe;
    TKxDataSource* dsSelAgencia;
    TKxDataSource* dsSelContaCorrente;
    TKxDataSource* dsSelContaCorrenteGrupo;
    TKxDataSource* dsSelAgenciaBancariaConfConta;

    // All the data sets above, in declaration order.
    QVector<TKxDataSet*> DataSets() const;

private:
    TKxDataSet* Cria(const char* nome, const QString& sql, bool refreshCache);
    TKxDataSource* Fonte(const char* nome, TKxDataSet* dataSet);
};

// The program-wide instance, made on first use.
TDmBco* DmBco();
