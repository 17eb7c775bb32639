#pragma once

#include "contratonotasgeradas.h"
#include "kxprint.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

// "CONFERENCIA DE NOTAS GERADAS": the notes of a contract billing run (or of
// its simulation), one line each with the client, value and due date, and
// their total, on the 120-column character grid. The same cells make the
// printed pages and the text pages.
class TRelatorioConferenciaNotasGeradasPrintHandle final : public TKxPrint {
public:
    explicit TRelatorioConferenciaNotasGeradasPrintHandle(const TNotasGeradas& notas);
    ~TRelatorioConferenciaNotasGeradasPrintHandle() override;

    // The header's company and date; the session company and the server date
    // unless set before the run.
    QString Empresa;
    QDate Data;

    // Each page as text: its lines from 0, the cells at their columns,
    // trailing blanks trimmed.
    QStringList Paginas();

    // The value as "1.234,56" right-aligned in `largura` columns.
    static QString Valor(const TKxDecimal& valor, int largura = 10);

    static constexpr int Largura = 120;
    static constexpr int UltimaLinha = 57;

protected:
    void PrintReport() override;

private:
    struct TCelula {
        int linha = 0;
        int coluna = 0;
        QString texto;
    };
    using TPagina = QVector<TCelula>;
    QVector<TPagina> Monta();

    TNotasGeradas m_notas;
};
