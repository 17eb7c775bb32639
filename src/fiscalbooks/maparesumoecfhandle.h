#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class TKxDataSet;
class TRelatorio;

// The summary map of a period: the map query of the rows shown, the printers'
// days the clerk selected (none: all), the numbering and the report.
class TMapaResumoECFHandle final {
public:
    TMapaResumoECFHandle();
    ~TMapaResumoECFHandle();

    int GetProximoNumeroMapa(int empresa, const QDate& data) const;
    // Clears the selection and opens the map query.
    void Consulta(int empresa, const QString& chaves, const QDate& ini, const QDate& fim);
    TKxDataSet* GetDataSet() const { return m_mapa.get(); }
    void MarcaMapa(int pkEcf, bool selecionado);
    QString GetMapasSelecionados() const { return m_selecionados.join(u','); }

    // Numbers every day of the period, then opens the selected days (all when
    // none is selected) ready for the report.
    void PreparaImpressao(int empresa, const QDate& ini, const QDate& fim);
    // The map over the open query: a page per day, its totals at the foot.
    std::unique_ptr<TRelatorio> CriaRelatorio() const;
    // What the grid shows as the map number.
    static QString TextoNumeroMapa(const QVariant& numero);

private:
    std::unique_ptr<TKxDataSet> m_mapa;
    QStringList m_selecionados;
};
