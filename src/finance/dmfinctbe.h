#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

class TKxDataSet;
class TKxDataSource;

// The accounting-mesh data module both mesh screens work on: one mesh, its
// appropriation rows and fiscal-formula rows with their entry lines, and the
// look-ups the screens show. Which entry lines are visible (the current row's,
// settlement or provision) and which appropriation rows (debit or credit) is
// state of the module that outlives the screens. The filters are predicates on
// the rows, never filter text.
class TdmFinCtbe final : public QObject {
    Q_OBJECT
public:
    explicit TdmFinCtbe(QObject* owner = nullptr);
    ~TdmFinCtbe() override;

    TKxDataSet* qFinMalha;
    TKxDataSet* qFinMalhaAprop;
    TKxDataSet* qFinMalhaConfigAprop;
    TKxDataSet* qSelOrigemConta;
    TKxDataSet* qSelFormula;
    TKxDataSet* qSelApropFinan;
    TKxDataSet* qFinMalhaOpeFisica;
    TKxDataSet* qFinMalhaConfigOpeFisica;
    TKxDataSet* qFatOperFisica;
    TKxDataSet* qSelOperFisica;

    TKxDataSource* dsFinMalha;
    // The only source that starts an edit when a bound control changes.
    TKxDataSource* dsFinMalhaAprop;
    TKxDataSource* dsFinMalhaConfigAprop;
    TKxDataSource* dsSelOrigemConta;
    TKxDataSource* dsSelFormula;
    TKxDataSource* dsSelApropFinan;
    TKxDataSource* dsFinMalhaOpeFisica;
    TKxDataSource* dsFinMalhaConfigOpeFisica;
    TKxDataSource* dsFatOperFisica;
    TKxDataSource* DsSelOperFisica;

    bool Provisao() const { return m_provisao; }
    QString TipoAprop() const { return m_tipoAprop; }

    // Shows the entry lines of the current appropriation row only (key 0
    // when there is none), and with comProvisao only those of the current
    // Provisao. Nothing when the entry lines are closed.
    void FiltraConfigAprop(bool comProvisao);
    void FiltraConfigOpeFisica(bool comProvisao);
    void SetProvisao(bool value);
    // "D" or "C": the appropriation rows shown are those whose appropriation
    // has that type; a row whose appropriation is unknown stays visible.
    void SetTipoAprop(const QString& tipo);

private:
    struct TFiltroConfig {
        qint64 Chave = 0;
        bool ComProvisao = false;
        QString Provisao;
    };
    void Filtra(TKxDataSet* linhas, TKxDataSet* mestre, const char* campoMestre, TFiltroConfig& filtro,
                bool comProvisao);
    bool LinhaPassa(TKxDataSet* linhas, const char* campoLink, const TFiltroConfig& filtro) const;
    bool ApropPassa() const;
    void ExcluiLinhas(TKxDataSet* linhas, bool aprop);

    bool m_provisao = false;
    QString m_tipoAprop;
    TFiltroConfig m_filtroAprop;
    TFiltroConfig m_filtroOpeFisica;
};

// The program-wide instance, made on first use.
TdmFinCtbe* DmFinCtbe();
