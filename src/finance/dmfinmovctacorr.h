#pragma once

#include <QObject>
#include <QVector>

class TKxDataSet;
class TKxDataSource;

// The data sets of the account-movement and transfer screens: the movement
// and the transfer being edited (their keys from the generators on insert,
// with the defaults of one typed by hand) and the look-ups of situations and
// document kinds. One instance for the whole run, made after login.
class TdmFinMovCtaCorr final : public QObject {
    Q_OBJECT
public:
    explicit TdmFinMovCtaCorr(QObject* owner = nullptr);
    ~TdmFinMovCtaCorr() override;

    TKxDataSet* qMovCtaCorr;
    TKxDataSet* qSelFinSituacaoMovCtaCorr;
    TKxDataSet* qSelFinTipoDocMovCtaCorr;
    TKxDataSet* qTransCta;

    TKxDataSource* dsMovCtaCorr;
    TKxDataSource* dsSelFinSituacaoMovCtaCorr;
    TKxDataSource* dsSelFinTipoDocMovCtaCorr;
    TKxDataSource* dsTransCta;

    QVector<TKxDataSet*> DataSets() const;

    // A movement typed by hand: today (server), the logged user and the
    // session company, origin and document kind 1000, a credit in "R$",
    // open (situation 1).
    void qMovCtaCorrAfterInsert(TKxDataSet* dataSet);
    // A transfer: today (server), "R$", the session company, situation 1.
    void qTransCtaAfterInsert(TKxDataSet* dataSet);

private:
    TKxDataSet* Cria(const char* nome, const QString& sql, bool refreshCache);
    TKxDataSource* Fonte(const char* nome, TKxDataSet* dataSet);
};

// The program-wide instance, made on first use.
TdmFinMovCtaCorr* DmFinMovCtaCorr();
