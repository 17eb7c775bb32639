#pragma once

#include <QDialog>

class QLineEdit;
class QListWidget;
class QPushButton;

// The report host's own window: the reports built in code, each shown for
// the key typed. Layouts are not designed here: this installation has no
// report designer, so choosing a report shows it.
class TFrmKovaReports : public QDialog {
    Q_OBJECT
public:
    explicit TFrmKovaReports(QWidget* parent = nullptr);

    QListWidget* Lista() const { return m_lista; }
    QLineEdit* Chave() const { return m_chave; }
    QPushButton* BotaoVisualizar() const { return m_visualizar; }

    // Shows a stored report name with its key and forgets the host after it.
    static void ExibeModelo(const QString& arquivo, const QString& pk);
    // A name this host answers: a registered one, or any ".kr" or ".sr" name,
    // which is refused by name when not registered.
    static bool ModeloDoHost(const QString& arquivo);

private:
    void Visualiza();

    QListWidget* m_lista = nullptr;
    QLineEdit* m_chave = nullptr;
    QPushButton* m_visualizar = nullptr;
};
