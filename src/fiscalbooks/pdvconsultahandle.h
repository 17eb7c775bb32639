#pragma once

#include <QDate>
#include <QString>

#include <memory>

class TKxDataSet;

// The consultation of imported fiscal-printer days and its HTML page
// ("ApDadosMFD.html" in the temporary folder), shown and printed by the
// listing viewer.
class TPDVConsultaHandle final {
public:
    TPDVConsultaHandle();
    ~TPDVConsultaHandle();

    // Opens the rows in serial and date order, with their captions and formats.
    void Consulta(int empresa, const QString& mfd, const QDate& ini, const QDate& fim);
    TKxDataSet* GetDataSet() const { return m_consulta.get(); }
    // Writes the page of the open rows into `pasta` (the system's temporary
    // folder when empty) and answers its path.
    QString GeraPagina(const QString& pasta) const;

private:
    std::unique_ptr<TKxDataSet> m_consulta;
};
