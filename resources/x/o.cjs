/* Tessaview skin: a light, warm look for the main window. A Qt style sheet. */

QGroupBox {
    border: 1px solid #d6c8b8;
    border-radius: 5px;
    margin-top: 7px;
    padding-top: 3px;
    background: rgba(255, 255, 255, 90);
}
QGroupBox::title {
    subcontrol-origin: margin;
    left: 8px;
    padding: 0 3px;
    color: #8a4320;
}

QPushButton {
    color: #3b2a20;
    background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #fffdf9, stop: 1 #f0e4d5);
    border: 1px solid #c8ad90;
    border-radius: 5px;
    padding: 3px 10px;
}
QPushButton:hover {
    background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #fff8ef, stop: 1 #f8dcbf);
    border-color: #d9803f;
}
QPushButton:pressed { background: #f0cfae; }
QPushButton:focus { border-color: #d9803f; }
QPushButton:disabled { color: #a99f95; }

QPushButton#PushButton2 {
    color: #ffffff;
    font-weight: bold;
    background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #f5a25d, stop: 1 #df6c33);
    border: 1px solid #bb5522;
}
QPushButton#PushButton2:hover {
    background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #f8b274, stop: 1 #e77a40);
}
QPushButton#PushButton2:pressed { background: #c95f2a; }

QTreeWidget {
    background: #ffffff;
    border: 1px solid #cdbfae;
    border-radius: 4px;
    selection-background-color: #f6b77e;
    selection-color: #2a1a10;
}
QTreeWidget::item { padding: 1px 3px; }
QHeaderView::section {
    color: #5a4030;
    background: #f7efe6;
    border: none;
    border-bottom: 1px solid #dfd2c3;
    border-right: 1px solid #eadfd2;
    padding: 3px 4px;
}

QLineEdit {
    background: #ffffff;
    border: 1px solid #c9b9a8;
    border-radius: 3px;
    padding: 1px 3px;
    selection-background-color: #f6b77e;
    selection-color: #2a1a10;
}
QLineEdit:focus { border-color: #d9803f; }
QLineEdit:disabled { color: #9b9087; background: #f3eee8; }

QLabel#statusLine { color: #6a5646; }
