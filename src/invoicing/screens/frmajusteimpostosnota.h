#pragma once

#include <QDialog>

#include <exception>
#include <functional>
#include <memory>

class QPushButton;
class QTabWidget;
class TKxDataSet;
class TKxDataSource;
class TKxDBEdit;
class TNota;

// "Impostos da Nota": the note's tax totals typed by hand, spread over its
// items and saved in one transaction by the tax handle.
class TFrmAjusteImpostosNota final : public QDialog {
    Q_OBJECT
public:
    explicit TFrmAjusteImpostosNota(TNota* nota, QWidget* parent = nullptr);
    ~TFrmAjusteImpostosNota() override;

    // Shows the dialog modally on the note (the test hook instead, when set).
    static void Executa(TNota* nota);
    static std::function<void(TFrmAjusteImpostosNota& dialogo)> Mostra;

    // "&OK": spreads and saves, then closes however it ended; a refusal or a
    // failed save reaches the caller.
    void BitBtn1Click();
    TKxDBEdit* Campo(const QString& nome) const;

    TKxDataSet* Memoria() const { return m_memoria.get(); }
    QTabWidget* pgc = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

private:
    TNota* m_nota;
    std::unique_ptr<TKxDataSet> m_memoria;
    TKxDataSource* m_ds = nullptr;
    std::exception_ptr m_erro;
};
