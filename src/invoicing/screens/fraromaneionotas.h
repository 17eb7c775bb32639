#pragma once

#include "frapadraobusiness.h"

class TKxField;
class TKxLocateCode;
struct TKxDbGridColumn;
class TLookUpForm;

// The notes of a manifest. The code field and the search offer only the
// outgoing notes the manifest's carrier may still take.
class TfraRomaneioNotas final : public TfraPadraoBusiness {
    Q_OBJECT
public:
    explicit TfraRomaneioNotas(QWidget* owner = nullptr);
    ~TfraRomaneioNotas() override;

    TKxLocateCode* LocateFK_Nota;
    TLookUpForm* lkuNotas;

    qint64 CodigoTransportadora() const { return m_transportadora; }
    // The carrier chosen on the manifest; the notes offered follow it at once.
    void SetCodigoTransportadora(qint64 transportadora);
    // The manifest being edited: its own notes stay accepted.
    void SetRomaneio(qint64 romaneio);

    void lkuNotasBeforeExecute();
    void lkuNotasAfterExecute();

private:
    void AtualizaCondicao();
    void dsDataChange();
    void kxdbgItensBeforeMask(TKxField* field, QString& text, const TKxDbGridColumn& coluna);

    qint64 m_transportadora = 0;
    qint64 m_romaneio = 0;
};
