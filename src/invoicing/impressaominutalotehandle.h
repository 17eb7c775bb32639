#pragma once

#include "selecionaimpressaonota.h"

#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>

class TKxDataSet;
class TKxDataSource;

// Dispatch notes printed in a batch: the issued notes of a number range, one
// layout and printer chosen once, then each note printed with its key.
class TImpressaoMinutaLoteHandle final {
public:
    TImpressaoMinutaLoteHandle();
    ~TImpressaoMinutaLoteHandle();

    static const QString MsgImpressaoCancelada;

    // The company's notes in status 2 or 3 whose numbers lie between the two
    // texts, both included.
    void CarregaNotas(const QString& notaInicial, const QString& notaFinal, int empresa);
    void LigaDataSource(TKxDataSource* dataSource);
    // The search of the number edits: the company's notes in status 3 or 2.
    static QString SqlPesquisaNotas(int empresa);
    TKxDataSet* Notas() const { return m_notas.get(); }

    // The print dialog for the notes' layouts, the issue date preset to the
    // server's; a cancelled dialog raises the refusal above.
    void SelecionaLayout();
    const TSelecaoImpressaoNota& Selecao() const { return m_selecao; }
    // One dispatch note through the chosen layout, the note's key its parameter.
    void ImprimeMinuta(qint64 nota);

    // Where a layout print goes (layout key, parameters, printer name, kind,
    // index): the layout printer unless a test puts another in.
    using TImpressor = std::function<void(const QString& layout, const QVariantList& parametros,
                                          const QString& impressora, const QString& tipo, int indice)>;
    static TImpressor Impressor;

private:
    std::unique_ptr<TKxDataSet> m_notas;
    TSelecaoImpressaoNota m_selecao;
};
