#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frapadraobusiness.h"

class QPushButton;
class QToolButton;
class TKxDBEdit;

// The PDF files attached to a lot-group registration. Attachments stay
// editable when the registration itself is not (it left the stock).
class TfraGrupoLoteRegistroImagens final : public TfraPadraoBusiness {
    Q_OBJECT
public:
    explicit TfraGrupoLoteRegistroImagens(QWidget* owner = nullptr);
    ~TfraGrupoLoteRegistroImagens() override;

    // Whether a stored path is a PDF the desktop may open: a file the image
    // search would open, named ".pdf" and whose content starts as a PDF does.
    static bool PdfPermitido(const QString& caminho);

    // "Abrir PDF": hands the current attachment to the desktop, or refuses.
    void btnAbrirClick();
    // Browsing: the chosen file's full path into the current attachment.
    void btBuscaClick();
    // Enables "Abrir PDF" for the current attachment; a missing file is told.
    void ImagemChange();

    TKxDBEdit* Imagem;
    QToolButton* btBusca;
    QPushButton* btnAbrir;

private:
    void AtualizaPainel();

    QString m_ultimoCaminho;
};
