"""The page in headless Chromium, driven through Selenium: open it from disk, feed it
files or a folder through its inputs, wait for its scan, read its exports.

Debian's Selenium is found by the system's Python (/usr/bin/python3). Chromium runs
with --no-sandbox, which it needs when started as root.
"""
import json
import pathlib
import shutil
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By


class PageError(AssertionError):
    pass


class Browser:
    """One Chromium with the page open. Use as a context manager."""

    def __init__(self, page: pathlib.Path, width=1400, height=1000):
        self.page = page.resolve()
        self.url = self.page.as_uri()
        self.downloads = tempfile.mkdtemp(prefix="quorvell-downloads-")
        options = webdriver.ChromeOptions()
        options.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
        for argument in ("--headless=new", "--no-sandbox", "--disable-dev-shm-usage",
                         "--disable-gpu", f"--window-size={width},{height}", "--lang=en-US"):
            options.add_argument(argument)
        # A second download from the same page needs the multiple-downloads permission,
        # or the browser may hold it back.
        options.add_experimental_option("prefs", {
            "download.default_directory": self.downloads,
            "download.prompt_for_download": False,
            "profile.default_content_setting_values.automatic_downloads": 1,
        })
        options.set_capability("goog:loggingPrefs", {"browser": "ALL", "performance": "ALL"})
        service = Service(executable_path=shutil.which("chromedriver") or "/usr/bin/chromedriver")
        self.driver = webdriver.Chrome(service=service, options=options)
        self.driver.set_script_timeout(120)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.driver.quit()
        shutil.rmtree(self.downloads, ignore_errors=True)

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def state(self):
        return self.js("return document.body.dataset.state")

    def open(self):
        self.driver.get(self.url)
        self.wait_for(lambda: self.state() not in ("loading", None), 30, "the scanner to start")
        if self.state() == "failed":
            raise PageError("the page's scanner failed: " + self.text("core-error"))

    def wait_for(self, condition, seconds, what):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if condition():
                return
            time.sleep(0.05)
        raise PageError(f"timed out after {seconds} s waiting for {what}")

    def element(self, element_id):
        return self.driver.find_element(By.ID, element_id)

    def text(self, element_id):
        return self.element(element_id).text

    def _send(self, input_id, paths):
        # Several files go to a file input at once as their paths, one per line.
        self.js("document.body.dataset.state = 'sent'")
        self.element(input_id).send_keys("\n".join(str(pathlib.Path(p).resolve()) for p in paths))

    def drop_files(self, paths):
        self._send("maps", paths)

    def drop_folder(self, folder):
        self._send("folder", [folder])

    def wait_done(self, seconds=180):
        self.wait_for(lambda: self.state() == "done", seconds, "every map of the drop")

    def export(self, fmt, deep):
        return self.js("return window.quorvellExport(arguments[0], {deep: arguments[1]})", fmt, deep)

    def statuses(self):
        """Each map's status record, from the jsonl export."""
        records = [json.loads(line) for line in self.export("jsonl", False).splitlines()]
        return {r["map"]: r for r in records if "status" in r}

    def show_view(self, name):
        self.driver.find_element(By.CSS_SELECTOR, f'input[name="view"][value="{name}"]').click()

    def filter(self, text):
        box = self.element("filter")
        box.clear()
        if text:
            box.send_keys(text)

    def table_rows(self):
        """The table's cells as shown: its header and each row's texts."""
        return self.js("""
            const table = document.getElementById('rows');
            const head = Array.from(table.tHead.rows[0].cells, (c) => c.dataset.key);
            const rows = Array.from(table.tBodies[0].rows)
                .filter((r) => r.dataset.row !== undefined)
                .map((r) => Array.from(r.cells, (c) => c.textContent));
            return [head, rows];""")

    def requests(self):
        """Every URL the browser asked for since the last call (the performance log)."""
        urls = []
        for entry in self.driver.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            if message["method"] == "Network.requestWillBeSent":
                urls.append(message["params"]["request"]["url"])
        return urls

    def console_errors(self):
        return [e for e in self.driver.get_log("browser") if e.get("level") == "SEVERE"]

    def screenshot(self, path: pathlib.Path):
        path.parent.mkdir(parents=True, exist_ok=True)
        # The whole page, not only the window: the table is taller than the window.
        height = self.js("return document.documentElement.scrollHeight")
        size = self.driver.get_window_size()
        self.driver.set_window_size(size["width"], min(max(height + 40, 600), 4000))
        try:
            self.driver.save_screenshot(str(path))
        finally:
            self.driver.set_window_size(size["width"], size["height"])
        print(f"screenshot: {path}")
