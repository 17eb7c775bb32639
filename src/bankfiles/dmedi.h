#pragma once

#include <QObject>
#include <QVector>

class TKxDataSet;
class TKxDataSource;

// The bank files' shared data sets: the layout being edited with the EDI
// types, the layout list of the profiles' combos, and the CNAB and PagFor
// profile being edited with the company's profile lists. One instance for
// the whole run; none is open at start.
class TdmEDI final : public QObject {
    Q_OBJECT
public:
    explicit TdmEDI(QObject* owner = nullptr);
    ~TdmEDI() override;

    // One PagFor profile (PK_PAGFORDEF).
    TKxDataSet* qPagForDef;
    // A company's PagFor profiles (FK_EMPRESAS).
    TKxDataSet* qSelPagForDef;
    // Every layout: PK_EDILAYOUT, DESCR, FK_EDITIPO.
    TKxDataSet* qSelEDILayout;
    TKxDataSet* qSelEDITipo;
    // One layout (PK_EDILAYOUT).
    TKxDataSet* qEDILayout;
    // One CNAB profile (PK_CNABDEF).
    TKxDataSet* qCNABDef;
    // A company's CNAB profiles (FK_EMPRESAS).
    TKxDataSet* qSelCNABDef;

    TKxDataSource* dsPagForDef;
    TKxDataSource* dsSelEDILayout;
    TKxDataSource* dsSelEDITipo;
    TKxDataSource* dsEDILayout;
    TKxDataSource* dsCNABDef;

    QVector<TKxDataSet*> DataSets() const;

private:
    TKxDataSet* Cria(const char* nome, const QString& sql, bool refreshCache);
    TKxDataSource* Fonte(const char* nome, TKxDataSet* dataSet);
};

// The program-wide instance, made on first use.
TdmEDI* DmEDI();
