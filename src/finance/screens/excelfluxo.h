#pragma once

#include "exceldatasethandle.h"

#include <QString>
#include <QStringList>

class TFluxoApropriacaoHandle;

// The appropriation cash flow as a sheet, rows as the screen shows them
// (grouping filter applied): section labels between the blocks, summary
// rows bold and framed, the first column wide enough for the descriptions.
class TExcelFluxo : public TExcelDataSetHandle {
public:
    TExcelFluxo() = default;

protected:
    void Inicializa() override;
    void BeforeRow() override {}
    void AfterCell() override;
    void AfterRow() override;
    void AfterExport() override;

private:
    void Rotulo(const QString& texto);
    bool m_temLinhaJ = false;
};

// Writes the handle's result into the file (a temporary name renamed over
// it) and hands it to the desktop; amounts without cents when the flow was
// built so.
void ExportaExcel(const TFluxoApropriacaoHandle& handle, const QString& titulo, const QStringList& linhas,
                  const QString& arquivo);
